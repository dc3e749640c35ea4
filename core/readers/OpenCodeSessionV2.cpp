#include "core/readers/OpenCodeDatabase.h"
#include "core/readers/OpenCodeSessions.h"

#include "core/text/Unicode.h"

#include <algorithm>

namespace qv::OpenCode {

namespace {

// One row per content item of the 40 newest user and assistant messages,
// newest message first and, within it, the last item first. Messages whose
// data is not JSON and items that are not objects are left out, so that one
// bad record cannot stop the statement and take the session with it.
constexpr std::string_view messagesQuery =
    "select m.seq, m.type, m.time_created,\n"
    "  json_extract(m.data, '$.finish'), json_extract(m.data, '$.time.completed'),\n"
    "  json_type(m.data, '$.error') is not null,\n"
    "  substr(coalesce(json_extract(m.data, '$.metadata.displayText'), json_extract(m.data, '$.text')), 1, 400),\n"
    "  json_extract(m.data, '$.metadata.notice'),\n"
    "  json_extract(c.value, '$.type'), json_extract(c.value, '$.name'),\n"
    "  json_extract(c.value, '$.state.status'),\n"
    "  case when json_type(c.value, '$.state.input') = 'object' then\n"
    "    json_remove(json_extract(c.value, '$.state.input'), '$.content', '$.oldString', '$.newString') end,\n"
    "  case when json_extract(c.value, '$.type') = 'text' then json_extract(c.value, '$.text') end,\n"
    "  json_extract(c.value, '$.time.created')\n"
    "from (select seq, type, time_created, data from session_message\n"
    "      where session_id = ? and type in ('user', 'assistant') and json_valid(data)\n"
    "      order by seq desc limit 40) m\n"
    "left join json_each(m.data, '$.content') c on c.type = 'object'\n"
    "order by m.seq desc, c.key desc";

enum Cell : size_t {
    seq,
    type,
    created,
    finish,
    completed,
    hasError,
    prompt,
    notice,
    itemType,
    itemName,
    toolStatus,
    toolInput,
    itemText,
    itemCreated,
};

constexpr std::string_view defaultQuestion = "Has a question for you";

// The walk over the message rows, newest first.
class Walk {
public:
    // The first row marks the newest message, also when it is then skipped as a notice.
    Walk(Findings& found, const sqlite::Row& first) : m_found(found), m_newestSeq(cell(first, seq).asNumber()) {}

    void add(const sqlite::Row& row)
    {
        const bool newest = cell(row, seq).asNumber() == m_newestSeq;
        const double messageTime = cell(row, created).isNumber() ? seconds(cell(row, created)) : 0;
        m_newestTime = std::max(m_newestTime, messageTime);
        if (cell(row, type).asText() == "user")
            addUser(row, newest, messageTime);
        else
            addAssistant(row, newest, itemTime(row, messageTime));
    }

    [[nodiscard]] bool sawPrompt() const { return !m_beforePrompt; }
    [[nodiscard]] double newestTime() const { return m_newestTime; }

private:
    static double itemTime(const sqlite::Row& row, double messageTime)
    {
        const auto& at = cell(row, itemCreated);
        return at.isNumber() && at.asNumber() > 0 ? seconds(at) : messageTime;
    }

    void addUser(const sqlite::Row& row, bool newest, double messageTime)
    {
        // A notice the agent attached is no prompt of the user's.
        if (!cell(row, notice).asText().empty())
            return;
        if (m_beforePrompt) {
            m_found.session.turnStartedAt = messageTime;
            takeTitle(cell(row, prompt).asText());
        }
        m_beforePrompt = false;
        if (newest)
            m_found.session.status = AgentStatus::working;
    }

    void takeTitle(const std::string& promptText)
    {
        if (!m_found.session.title.empty())
            return;
        const std::string valid = unicode::validUtf8(promptText);
        const std::string_view trimmed = unicode::trimWhiteSpace(valid);
        if (!trimmed.empty())
            m_found.session.title = std::string(trimmed.substr(0, trimmed.find('\n')));
    }

    void addAssistant(const sqlite::Row& row, bool newest, double at)
    {
        if (newest && endsTurn(row))
            m_found.session.status = AgentStatus::done;
        const auto& kind = cell(row, itemType).asText();
        if (kind == "text")
            addText(cell(row, itemText).asText(), at);
        else if (kind == "tool")
            addTool(row);
    }

    static bool endsTurn(const sqlite::Row& row)
    {
        const auto& completedAt = cell(row, completed);
        const bool complete = completedAt.isNumber() && completedAt.asNumber() > 0;
        const bool failed = cell(row, hasError).isNumber() && cell(row, hasError).asNumber() != 0;
        const auto& reason = cell(row, finish).asText();
        return complete && (failed || (!reason.empty() && reason != "tool-calls"));
    }

    void addText(const std::string& text, double at)
    {
        if (m_found.texts.size() < textLimit && hasWords(text))
            m_found.texts.push_back(ReplyText{text, at});
    }

    void addTool(const sqlite::Row& row)
    {
        const auto& name = cell(row, itemName).asText();
        const auto input = jsonObject(cell(row, toolInput).asText()).value_or(json::Json::object());
        auto action = describe(name, input);
        if (!m_found.action && action.verb != "Planning")
            m_found.action = std::move(action);
        takeTodos(input);
        if (!m_beforePrompt)
            return;
        ++m_found.session.toolCount;
        if (editsFiles(name))
            addEditedFile(m_found.session.files, input);
        if (name == "question")
            ask(cell(row, toolStatus).asText(), input);
    }

    void takeTodos(const json::Json& input)
    {
        if (m_todosFound)
            return;
        if (auto todos = ToolText::todos(input)) {
            m_found.session.todos = std::move(*todos);
            m_todosFound = true;
        }
    }

    // An unanswered question in the turn. The walk runs newest first, so of
    // several the oldest one's text stays.
    void ask(const std::string& state, const json::Json& input)
    {
        if (state == "completed" || state == "error" || m_found.session.status == AgentStatus::done)
            return;
        m_found.session.status = AgentStatus::waiting;
        m_found.session.attention = ToolText::clip(questionText(input), ToolText::titleLimit);
    }

    static std::string questionText(const json::Json& input)
    {
        const json::Json* questions = json::member(input, "questions");
        if (!questions || !questions->is_array())
            return std::string(defaultQuestion);
        const auto first = std::find_if(questions->begin(), questions->end(), [](const json::Json& q) { return q.is_object(); });
        if (first == questions->end())
            return std::string(defaultQuestion);
        const auto text = json::stringAt(*first, "question");
        return text && !text->empty() ? *text : std::string(defaultQuestion);
    }

    Findings& m_found;
    double m_newestSeq;
    bool m_beforePrompt = true;
    double m_newestTime = 0;
    bool m_todosFound = false;
};

} // namespace

std::optional<AgentSession> sessionV2(OpenCodeDatabase& database, const std::string& id, const sqlite::Row& row,
                                      double now, double todayStart)
{
    const auto rows = database.rows(messagesQuery, {sqlite::Value::text(id)});
    if (rows.empty())
        return std::nullopt;
    Findings found = fromListRow(id, row);
    auto& session = found.session;
    const double busy = seconds(cell(row, 5));
    const double idle = seconds(cell(row, 6));

    Walk walk(found, rows.front());
    for (const auto& item : rows)
        walk.add(item);

    // The session itself reports going idle after its last busy period.
    if (session.status == AgentStatus::working && idle > 0 && idle >= busy)
        session.status = AgentStatus::done;
    session.updatedAt = std::max(session.updatedAt, walk.newestTime());
    if (session.status == AgentStatus::working && now - session.updatedAt > idleAfter)
        session.status = AgentStatus::idle;
    if (!walk.sawPrompt())
        session.turnStartedAt = session.startedAt;
    if (!found.texts.empty())
        session.narration = ToolText::narration(found.texts.front().text).value_or("");
    if (session.status == AgentStatus::done)
        session.endedAt = session.updatedAt;
    session.usage = usageV2(database, id, todayStart);
    return assemble(std::move(found));
}

} // namespace qv::OpenCode
