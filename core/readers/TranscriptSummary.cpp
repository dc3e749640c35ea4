#include "core/readers/TranscriptSummary.h"

#include "core/readers/SaidText.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <unordered_set>

namespace qv::transcript {

namespace {

// The walk has seen enough once it holds this many texts and steps.
constexpr size_t textsWanted = 8;
constexpr size_t stepsWanted = 8;

bool isTitleRecord(RecordType type)
{
    return type == RecordType::agentName || type == RecordType::customTitle || type == RecordType::summary;
}

// The state of one walk from the newest line back.
class Walk {
public:
    Walk(std::string_view fallbackID, LineDecoder& decoder) : m_sessionId(fallbackID), m_decoder(decoder) {}

    [[nodiscard]] bool done() const
    {
        return m_title && !m_inTurn && m_texts.size() >= textsWanted && m_steps.size() >= stepsWanted;
    }

    void visit(Line& line);
    [[nodiscard]] std::optional<Parsed> result(double stamp, std::string_view projectDir) const;

private:
    void visitUser(const LineRecord& record);
    void visitAssistant(const LineRecord& record);
    void visitText(const std::string& text, std::optional<double> at);
    void visitCall(const ToolCall& call, std::optional<double> at);
    void takeTodos(const ToolCall& call);
    void addStep(const ToolText::Description& action, double at);

    [[nodiscard]] std::string projectName(std::string_view projectDir) const;

    bool m_inTurn = true;
    std::optional<std::string> m_title;
    std::string m_sessionId;
    std::unordered_set<std::string> m_answered;
    std::optional<std::string> m_cwd;
    const LineRecord* m_newest = nullptr;
    std::optional<double> m_oldestAt;
    std::optional<double> m_turnStart;
    int64_t m_toolCount = 0;
    std::optional<ToolText::Description> m_currentTool;
    std::vector<Pending> m_pending;
    std::optional<std::vector<AgentTodo>> m_todos;
    bool m_wrapUp = false;
    int m_advances = 0;
    std::vector<std::string> m_files;
    std::vector<AgentStep> m_steps;
    std::vector<SaidText> m_texts; // newest first
    std::optional<std::string> m_narration;
    LineDecoder& m_decoder;
};

void Walk::visit(Line& line)
{
    if (line.size() > hugeLine) {
        const auto& ids = *line.hugeResultIds();
        if (!ids.empty()) {
            if (m_inTurn)
                m_answered.insert(ids.begin(), ids.end());
            return;
        }
        if (!m_inTurn)
            return;
    }
    const LineRecord* record = line.object(m_decoder);
    if (!record)
        return;
    if (record->sessionId)
        m_sessionId = *record->sessionId;
    if (isTitleRecord(record->type)) {
        if (!m_title && record->title)
            m_title = *record->title;
        return;
    }
    if ((record->type != RecordType::user && record->type != RecordType::assistant) || record->sidechain)
        return;
    if (record->timestamp)
        m_oldestAt = record->timestamp;
    if (!m_cwd && record->cwd)
        m_cwd = record->cwd;
    if (!m_newest)
        m_newest = record;
    if (record->type == RecordType::user)
        visitUser(*record);
    else
        visitAssistant(*record);
}

void Walk::visitUser(const LineRecord& record)
{
    if (!m_inTurn)
        return;
    m_answered.insert(record.resultIds.begin(), record.resultIds.end());
    bool prompt = false;
    if (record.meta) {
        prompt = false;
    } else if (record.contentIsText) {
        prompt = record.promptTitle.has_value();
        if (prompt && !m_title)
            m_title = record.promptTitle;
    } else {
        // The notice of an interruption stands in the user's place but is no
        // prompt: the interrupted turn, and its prompt's title, go on before it.
        prompt = record.hasTextBlock && !record.hasResultBlock && !record.interruption;
    }
    if (!prompt)
        return;
    m_turnStart = record.timestamp;
    // A prompt without a readable time does not end the turn; an older one then sets its start.
    if (record.timestamp)
        m_inTurn = false;
}

void Walk::visitAssistant(const LineRecord& record)
{
    for (auto block = record.blocks.rbegin(); block != record.blocks.rend(); ++block) {
        if (const auto* text = std::get_if<std::string>(&*block))
            visitText(*text, record.timestamp);
        else
            visitCall(std::get<ToolCall>(*block), record.timestamp);
    }
}

void Walk::visitText(const std::string& text, std::optional<double> at)
{
    if (!m_narration)
        m_narration = ToolText::narration(text);
    if (m_texts.size() < textsWanted && at)
        m_texts.push_back(SaidText{std::string(text), *at});
}

void Walk::visitCall(const ToolCall& call, std::optional<double> at)
{
    if (m_inTurn) {
        if (!m_currentTool)
            m_currentTool = call.action;
        ++m_toolCount;
        if (call.id && !m_answered.contains(*call.id) && at)
            m_pending.push_back(Pending{call.name, *at, call.ask, call.shellAsk, call.inBackground});
    }
    if (!m_todos)
        takeTodos(call);
    if (m_inTurn && ToolText::editTools().contains(call.name) && call.editPath &&
        std::find(m_files.begin(), m_files.end(), *call.editPath) == m_files.end())
        m_files.push_back(*call.editPath);
    if (m_steps.size() < stepsWanted && call.action.verb != "Planning" && at)
        addStep(call.action, *at);
}

// A todo list as it stands after the plan advances and wrap-ups that followed it.
std::vector<AgentTodo> adjustedTodos(std::vector<AgentTodo> todos, bool wrapUp, int advances)
{
    const auto first = [&](std::string_view status) {
        return std::find_if(todos.begin(), todos.end(), [&](const AgentTodo& todo) { return todo.status == status; });
    };
    if (wrapUp) {
        for (AgentTodo& todo : todos)
            todo.status = "completed";
        return todos;
    }
    for (int i = 0; i < advances; ++i) {
        auto current = first("in_progress");
        if (current == todos.end())
            current = first("pending");
        if (current == todos.end())
            break;
        current->status = "completed";
        if (auto next = first("pending"); next != todos.end())
            next->status = "in_progress";
    }
    return todos;
}

void Walk::takeTodos(const ToolCall& call)
{
    if (call.name.ends_with("update_plan") && call.advancesPlan)
        ++m_advances;
    if (call.name.ends_with("wrap_up"))
        m_wrapUp = true;
    if (call.todos)
        m_todos = adjustedTodos(*call.todos, m_wrapUp, m_advances);
}

void Walk::addStep(const ToolText::Description& action, double at)
{
    std::string text = action.verb;
    if (!text.empty() && !action.object.empty())
        text += ' ';
    text += action.object;
    if (!m_steps.empty() && m_steps.back().text == text)
        return;
    m_steps.push_back(AgentStep{std::move(text), action.symbol, at});
}

std::string Walk::projectName(std::string_view projectDir) const
{
    if (m_cwd && !m_cwd->empty())
        return lastPathComponent(*m_cwd);
    // "-Users-ann-src-app" is the folder Claude Code names after /Users/ann/src/app.
    while (!projectDir.empty() && projectDir.back() == '-')
        projectDir.remove_suffix(1);
    if (projectDir.empty())
        return "session";
    const size_t dash = projectDir.rfind('-');
    return std::string(dash == std::string_view::npos ? projectDir : projectDir.substr(dash + 1));
}


std::optional<Parsed> Walk::result(double stamp, std::string_view projectDir) const
{
    if (!m_newest)
        return std::nullopt;
    Parsed parsed;
    parsed.stamp = stamp;
    parsed.lastType = m_newest->type;
    parsed.stop = m_newest->stopReason;
    parsed.lastInjected = m_newest->type == RecordType::user && m_newest->contentIsText && !m_newest->promptTitle;
    parsed.interrupted = m_newest->type == RecordType::user && m_newest->interruption;
    parsed.currentTool = m_currentTool;
    parsed.pending = m_pending;

    AgentSession& s = parsed.base;
    s.id = m_sessionId;
    s.agent = "Claude";
    s.project = projectName(projectDir);
    s.cwd = m_cwd.value_or("");
    s.title = ToolText::clip(m_title.value_or("Claude session"), ToolText::titleLimit);
    s.status = AgentStatus::working;
    s.actionSymbol = "sparkle";
    s.narration = m_narration.value_or("");
    s.startedAt = m_oldestAt.value_or(stamp);
    s.turnStartedAt = m_inTurn ? s.startedAt : m_turnStart.value_or(s.startedAt);
    s.updatedAt = std::max(stamp, m_newest->timestamp.value_or(0));
    s.toolCount = m_toolCount;
    s.files = m_files;
    s.todos = m_todos.value_or(std::vector<AgentTodo>{});
    s.steps = m_steps;
    s.stream = streamOf(m_texts);
    s.endedAt = m_newest->timestamp;
    return parsed;
}

} // namespace

std::optional<Parsed> summarize(std::deque<Line>& lines, double stamp, std::string_view projectDir,
                                std::string_view fallbackID, LineDecoder& decoder)
{
    Walk walk(fallbackID, decoder);
    for (auto line = lines.rbegin(); line != lines.rend() && !walk.done(); ++line)
        walk.visit(*line);
    return walk.result(stamp, projectDir);
}

} // namespace qv::transcript
