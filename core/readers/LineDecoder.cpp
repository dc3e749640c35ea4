#include "core/readers/LineDecoder.h"

#include "core/model/JsonFields.h"
#include "core/readers/JsonLines.h"
#include "core/readers/Prompt.h"
#include "core/readers/ToolCalls.h"
#include "core/sys/IsoTime.h"
#include "core/text/InterruptionNotice.h"

#include <simdjson.h>

#include <array>

namespace qv::transcript {

namespace dom = simdjson::dom;

struct LineDecoder::Parser {
    dom::parser parser;
    std::string buffer; // the line, followed by the padding the parser reads past its end

    // The line's top-level object; nothing when it is not valid JSON or no object.
    std::optional<dom::object> object(std::string_view line)
    {
        buffer.assign(line);
        buffer.append(simdjson::SIMDJSON_PADDING, ' ');
        return object(PaddedLine{std::string_view(buffer).substr(0, line.size())});
    }

    std::optional<dom::object> object(PaddedLine line)
    {
        static_assert(PaddedLine::padding >= simdjson::SIMDJSON_PADDING);
        dom::object object;
        if (parser.parse(line.bytes.data(), line.bytes.size(), false).get(object) != simdjson::SUCCESS)
            return std::nullopt;
        return object;
    }
};

namespace {

std::optional<std::string> textOf(dom::element value)
{
    std::string_view text;
    if (value.get(text) != simdjson::SUCCESS)
        return std::nullopt;
    return std::string(text);
}

// Only for elements known to be of the type.
dom::object objectOf(dom::element value)
{
    dom::object object;
    [[maybe_unused]] const auto error = value.get(object);
    return object;
}

dom::array arrayOf(dom::element value)
{
    dom::array array;
    [[maybe_unused]] const auto error = value.get(array);
    return array;
}

bool isTrue(dom::element value)
{
    return value.is_bool() && value.get_bool().value_unsafe();
}

// A token count: any number, taken as a whole number; anything else is 0.
int64_t countOf(dom::element value)
{
    return jsonv::truncatedInteger(value).value_or(0);
}

json::Json toJson(dom::element value)
{
    switch (value.type()) {
    case dom::element_type::OBJECT: {
        json::Json object = json::Json::object();
        for (dom::key_value_pair field : objectOf(value))
            object[std::string(field.key)] = toJson(field.value);
        return object;
    }
    case dom::element_type::ARRAY: {
        json::Json array = json::Json::array();
        for (dom::element element : arrayOf(value))
            array.push_back(toJson(element));
        return array;
    }
    case dom::element_type::STRING:
        return std::string(value.get_string().value_unsafe());
    case dom::element_type::INT64:
        return value.get_int64().value_unsafe();
    case dom::element_type::UINT64:
        return value.get_uint64().value_unsafe();
    case dom::element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case dom::element_type::BOOL:
        return value.get_bool().value_unsafe();
    case dom::element_type::NULL_VALUE:
        break;
    }
    return nullptr;
}

struct UsageCounts {
    int64_t input = 0;
    int64_t output = 0;
    int64_t cacheRead = 0;
    int64_t cacheCreation = 0;
    std::optional<std::pair<int64_t, int64_t>> split; // 5-minute and 1-hour writes
};

UsageCounts usageCountsOf(dom::object usage)
{
    UsageCounts counts;
    for (dom::key_value_pair field : usage) {
        const std::string_view key = field.key;
        dom::element value = field.value;
        if (key == "input_tokens") {
            counts.input = countOf(value);
        } else if (key == "output_tokens") {
            counts.output = countOf(value);
        } else if (key == "cache_read_input_tokens") {
            counts.cacheRead = countOf(value);
        } else if (key == "cache_creation_input_tokens") {
            counts.cacheCreation = countOf(value);
        } else if (key == "cache_creation" && value.is_object()) {
            std::pair<int64_t, int64_t> split{0, 0};
            for (dom::key_value_pair part : objectOf(value)) {
                if (part.key == "ephemeral_5m_input_tokens")
                    split.first = countOf(part.value);
                else if (part.key == "ephemeral_1h_input_tokens")
                    split.second = countOf(part.value);
            }
            counts.split = split;
        }
    }
    return counts;
}

// A content block of a message, as read; which fields count depends on its type.
struct RawBlock {
    std::optional<std::string> type;
    std::optional<std::string> text;
    std::optional<std::string> id;
    std::optional<std::string> name;
    std::optional<std::string> toolUseId;
    json::Json input = json::Json::object();
};

RawBlock blockOf(dom::object object)
{
    RawBlock block;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        dom::element value = field.value;
        if (key == "type")
            block.type = textOf(value);
        else if (key == "text")
            block.text = textOf(value);
        else if (key == "id")
            block.id = textOf(value);
        else if (key == "name")
            block.name = textOf(value);
        else if (key == "tool_use_id")
            block.toolUseId = textOf(value);
        else if (key == "input" && value.is_object())
            block.input = toJson(value);
    }
    return block;
}

struct Message {
    std::optional<std::string> id;
    std::optional<std::string> model;
    std::optional<std::string> stopReason;
    std::optional<UsageCounts> usage;
    std::optional<std::string> text;               // content that is a text
    std::optional<std::vector<RawBlock>> blocks;   // content that is a list
};

Message messageOf(dom::object object, bool withContent)
{
    Message message;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        dom::element value = field.value;
        if (key == "id") {
            message.id = textOf(value);
        } else if (key == "model") {
            message.model = textOf(value);
        } else if (key == "usage" && value.is_object()) {
            message.usage = usageCountsOf(objectOf(value));
        } else if (key == "stop_reason" && withContent) {
            message.stopReason = textOf(value);
        } else if (key == "content" && withContent) {
            if (value.is_string()) {
                message.text = textOf(value);
            } else if (value.is_array()) {
                message.blocks.emplace();
                for (dom::element element : arrayOf(value)) {
                    if (element.is_object())
                        message.blocks->push_back(blockOf(objectOf(element)));
                }
            }
        }
    }
    return message;
}

// The top-level keys of a record that the reader looks at.
struct Record {
    std::optional<std::string> type;
    std::optional<std::string> sessionId;
    std::optional<std::string> uuid;
    std::optional<std::string> timestampText;
    std::optional<std::string> cwd;
    bool sidechain = false;
    bool meta = false;
    bool compactSummary = false;
    std::optional<Message> message;
    // The three title keys in the order they are tried: present, and the text if it is one.
    std::array<std::pair<bool, std::optional<std::string>>, 3> titles{};
};

constexpr std::array<std::string_view, 3> titleKeys{"agentName", "customTitle", "summary"};

Record recordOf(dom::object object, bool withContent)
{
    Record record;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        dom::element value = field.value;
        if (key == "type") {
            record.type = textOf(value);
        } else if (key == "isSidechain") {
            record.sidechain = isTrue(value);
        } else if (key == "timestamp") {
            record.timestampText = textOf(value);
        } else if (key == "uuid") {
            record.uuid = textOf(value);
        } else if (key == "message") {
            if (value.is_object())
                record.message = messageOf(objectOf(value), withContent);
        } else if (!withContent) {
            continue;
        } else if (key == "sessionId") {
            record.sessionId = textOf(value);
        } else if (key == "isMeta") {
            record.meta = isTrue(value);
        } else if (key == "isCompactSummary") {
            record.compactSummary = isTrue(value);
        } else if (key == "cwd") {
            record.cwd = textOf(value);
        } else {
            for (size_t i = 0; i < titleKeys.size(); ++i) {
                if (key == titleKeys[i])
                    record.titles[i] = {true, textOf(value)};
            }
        }
    }
    return record;
}

std::optional<NotedUsage> usageOf(const Record& record, double now)
{
    if (record.type != "assistant" || record.sidechain || !record.message || !record.message->usage)
        return std::nullopt;
    const Message& message = *record.message;
    const UsageCounts& counts = *message.usage;
    NotedUsage noted;
    noted.key = message.id ? message.id : record.uuid;
    MessageUsage& usage = noted.usage;
    const auto at = record.timestampText ? parseInternetDateTime(*record.timestampText) : std::nullopt;
    usage.at = at.value_or(now);
    usage.model = message.model.value_or("");
    usage.input = counts.input;
    usage.output = counts.output;
    usage.cacheRead = counts.cacheRead;
    usage.write5m = counts.split ? counts.split->first : counts.cacheCreation;
    usage.write1h = counts.split ? counts.split->second : 0;
    return noted;
}

RecordType recordTypeOf(const std::optional<std::string>& type)
{
    if (type == "user")
        return RecordType::user;
    if (type == "assistant")
        return RecordType::assistant;
    if (type == "agent-name")
        return RecordType::agentName;
    if (type == "custom-title")
        return RecordType::customTitle;
    if (type == "summary")
        return RecordType::summary;
    return RecordType::other;
}

void takeUserContent(Message& message, LineRecord& line)
{
    if (message.text) {
        line.contentIsText = true;
        line.promptTitle = promptTitle(*message.text);
        return;
    }
    if (!message.blocks)
        return;
    for (RawBlock& block : *message.blocks) {
        if (block.type == "text") {
            line.hasTextBlock = true;
            line.interruption = line.interruption || (block.text && isInterruptionNotice(*block.text));
        } else if (block.type == "tool_result") {
            line.hasResultBlock = true;
            if (block.toolUseId)
                line.resultIds.push_back(std::move(*block.toolUseId));
        }
    }
}

void takeAssistantContent(Message& message, LineRecord& line)
{
    if (!message.blocks)
        return;
    for (RawBlock& block : *message.blocks) {
        if (block.type == "text" && block.text)
            line.blocks.emplace_back(std::move(*block.text));
        else if (block.type == "tool_use")
            line.blocks.emplace_back(toolCall(block.name.value_or(""), std::move(block.id), block.input));
    }
}

LineRecord lineRecordOf(Record& record)
{
    LineRecord line;
    line.type = recordTypeOf(record.type);
    line.sessionId = std::move(record.sessionId);
    for (auto& [present, text] : record.titles) {
        if (present) {
            line.title = std::move(text);
            break;
        }
    }
    line.sidechain = record.sidechain;
    // The summary that continues a compacted conversation is written as the
    // user's words, but the user never typed it.
    line.meta = record.meta || record.compactSummary;
    if (record.timestampText)
        line.timestamp = parseInternetDateTime(*record.timestampText);
    line.cwd = std::move(record.cwd);
    if (record.message) {
        Message& message = *record.message;
        line.stopReason = std::move(message.stopReason);
        if (line.type == RecordType::user)
            takeUserContent(message, line);
        else if (line.type == RecordType::assistant)
            takeAssistantContent(message, line);
    }
    return line;
}

} // namespace

LineDecoder::LineDecoder() : m_parser(std::make_unique<Parser>()) {}

LineDecoder::~LineDecoder() = default;

std::optional<NotedUsage> LineDecoder::usage(std::string_view line, double now)
{
    const auto object = m_parser->object(line);
    return object ? usageOf(recordOf(*object, false), now) : std::nullopt;
}

std::optional<NotedUsage> LineDecoder::usage(PaddedLine line, double now)
{
    const auto object = m_parser->object(line);
    return object ? usageOf(recordOf(*object, false), now) : std::nullopt;
}

std::optional<LineRecord> LineDecoder::record(std::string_view line)
{
    return decode(line, std::nullopt).record;
}

DecodedLine LineDecoder::recordAndUsage(std::string_view line, double now)
{
    return decode(line, now);
}

DecodedLine LineDecoder::decode(std::string_view line, std::optional<double> usageNow)
{
    const auto object = m_parser->object(line);
    if (!object)
        return {};
    Record record = recordOf(*object, true);
    DecodedLine decoded;
    if (usageNow)
        decoded.usage = usageOf(record, *usageNow);
    decoded.record = lineRecordOf(record);
    return decoded;
}

} // namespace qv::transcript
