#include "bench/TranscriptGenerator.h"

#include "core/sys/Files.h"
#include "core/sys/IsoTime.h"

#include <array>
#include <fcntl.h>
#include <fmt/format.h>
#include <random>

namespace qv::bench {

namespace {

constexpr std::array<std::string_view, 24> words{
    "the", "parser", "function", "returns", "a", "value", "when", "input", "is", "empty", "and", "tests",
    "check", "every", "branch", "of", "module", "config", "path", "error", "handler", "we", "update", "state"};

enum class Tool { read, edit, bash, grep, write, task };

// Writes records to a file through a buffer, stamping them by how far along it is.
class RecordWriter {
public:
    RecordWriter(const std::string& path, int flags, uint32_t seed, std::string sessionId)
        : m_path(path), m_fd(openFile(path, flags, 0644)), m_random(seed), m_seed(seed), m_sessionId(std::move(sessionId))
    {
    }

    uint64_t written() const { return m_written + m_buffer.size(); }

    void turn(double at);
    // A prompt, then tool steps until about `bytes` more are written, then the turn's end.
    void turnOf(uint64_t bytes, double at);
    void finish()
    {
        flush();
        m_fd.close();
    }

private:
    size_t between(size_t low, size_t high) { return low + m_random() % (high - low + 1); }
    std::string prose(size_t length);
    std::string usage();
    void record(std::string_view type, double at, std::string_view message, std::string_view extra = {});
    void toolStep(double at);
    void flush()
    {
        writeAll(m_fd.get(), m_buffer, m_path);
        m_written += m_buffer.size();
        m_buffer.clear();
    }

    std::string m_path;
    UniqueFd m_fd;
    std::mt19937 m_random;
    uint32_t m_seed;
    std::string m_sessionId;
    std::string m_buffer;
    uint64_t m_written = 0;
    uint64_t m_messages = 0;
    uint64_t m_calls = 0;
};

// Prose with escaped line feeds now and then, as JSON strings carry them.
std::string RecordWriter::prose(size_t length)
{
    std::string text;
    text.reserve(length + 16);
    while (text.size() < length) {
        text += words[m_random() % words.size()];
        text += m_random() % 12 == 0 ? "\\n" : " ";
    }
    return text;
}

std::string RecordWriter::usage()
{
    return fmt::format(R"({{"input_tokens":{},"cache_creation_input_tokens":{},"cache_read_input_tokens":{},)"
                       R"("cache_creation":{{"ephemeral_5m_input_tokens":{},"ephemeral_1h_input_tokens":0}},)"
                       R"("output_tokens":{},"service_tier":"standard"}})",
                       between(1, 50), between(0, 4000), between(10000, 150000), between(0, 4000), between(10, 2000));
}

void RecordWriter::record(std::string_view type, double at, std::string_view message, std::string_view extra)
{
    fmt::format_to(std::back_inserter(m_buffer),
                   R"({{"parentUuid":"p{}","isSidechain":false,"userType":"external","cwd":"/home/bench/src/app",)"
                   R"("sessionId":"{}","version":"2.1.0","gitBranch":"main","type":"{}",{}"message":{},)"
                   R"("uuid":"u{}","timestamp":"{}"}})"
                   "\n",
                   m_written + m_buffer.size(), m_sessionId, type, extra, message, m_written + m_buffer.size(),
                   internetDateTimeText(at));
    if (m_buffer.size() > (1 << 20))
        flush();
}

void RecordWriter::toolStep(double at)
{
    const std::string id = fmt::format("msg_{}_{}", m_seed, ++m_messages);
    const std::string model = m_messages % 3 == 0 ? "claude-sonnet-4-6" : "claude-opus-4-6";
    const std::string counts = usage();
    const auto assistant = [&](std::string_view content, std::string_view stop) {
        return fmt::format(R"({{"id":"{}","type":"message","role":"assistant","model":"{}","content":[{}],)"
                           R"("stop_reason":{},"stop_sequence":null,"usage":{}}})",
                           id, model, content, stop, counts);
    };
    if (m_random() % 2 == 0)
        record("assistant", at, assistant(fmt::format(R"({{"type":"text","text":"{}"}})", prose(between(200, 800))), "null"));

    const auto tool = static_cast<Tool>(m_random() % 6);
    const std::string call = fmt::format("toolu_{}_{}", m_seed, ++m_calls);
    std::string name;
    std::string input;
    size_t resultSize = between(100, 400);
    switch (tool) {
    case Tool::read:
        name = "Read";
        input = R"({"file_path":"/home/bench/src/app/module.ts"})";
        resultSize = between(2000, 16000);
        break;
    case Tool::edit:
        name = "Edit";
        input = fmt::format(R"({{"file_path":"/home/bench/src/app/module.ts","old_string":"{}","new_string":"{}"}})",
                            prose(between(300, 2000)), prose(between(300, 2000)));
        break;
    case Tool::bash:
        name = "Bash";
        input = R"({"command":"npm test","description":"Run the tests"})";
        resultSize = between(1000, 6000);
        break;
    case Tool::grep:
        name = "Grep";
        input = R"({"pattern":"handler","path":"/home/bench/src"})";
        resultSize = between(500, 3000);
        break;
    case Tool::write:
        name = "Write";
        input = fmt::format(R"({{"file_path":"/home/bench/src/app/new.ts","content":"{}"}})", prose(between(4000, 16000)));
        break;
    case Tool::task:
        name = "Task";
        input = R"({"description":"Explore the code","prompt":"Find every handler"})";
        resultSize = between(1000, 4000);
        break;
    }
    if (m_random() % 200 == 0)
        resultSize = between(200'000, 400'000);
    record("assistant", at,
           assistant(fmt::format(R"({{"type":"tool_use","id":"{}","name":"{}","input":{}}})", call, name, input), R"("tool_use")"));
    record("user", at,
           fmt::format(R"({{"role":"user","content":[{{"tool_use_id":"{}","type":"tool_result","content":"{}"}}]}})", call,
                       prose(resultSize)));
}

void RecordWriter::turn(double at)
{
    record("user", at, fmt::format(R"({{"role":"user","content":"{}"}})", prose(between(60, 400))));
    const size_t steps = between(3, 12);
    for (size_t i = 0; i < steps; ++i)
        toolStep(at);
    const std::string id = fmt::format("msg_{}_{}", m_seed, ++m_messages);
    record("assistant", at,
           fmt::format(R"({{"id":"{}","type":"message","role":"assistant","model":"claude-opus-4-6",)"
                       R"("content":[{{"type":"text","text":"{}"}}],"stop_reason":"end_turn","stop_sequence":null,"usage":{}}})",
                       id, prose(between(200, 1200)), usage()));
}

void RecordWriter::turnOf(uint64_t bytes, double at)
{
    const uint64_t until = written() + bytes;
    record("user", at, fmt::format(R"({{"role":"user","content":"{}"}})", prose(between(60, 400))));
    while (written() < until)
        toolStep(at);
}

} // namespace

uint64_t writeTranscript(const std::string& path, const TranscriptShape& shape)
{
    RecordWriter writer(path, O_WRONLY | O_CREAT | O_TRUNC, shape.seed, shape.sessionId);
    while (writer.written() < shape.bytes) {
        const double along = static_cast<double>(writer.written()) / static_cast<double>(shape.bytes);
        writer.turn(shape.start + (shape.end - shape.start) * along);
    }
    const uint64_t written = writer.written();
    writer.finish();
    return written;
}

uint64_t appendTurn(const std::string& path, uint64_t bytes, double at, uint32_t seed)
{
    RecordWriter writer(path, O_WRONLY | O_APPEND, seed, "bench-session");
    writer.turnOf(bytes, at);
    const uint64_t written = writer.written();
    writer.finish();
    return written;
}

} // namespace qv::bench
