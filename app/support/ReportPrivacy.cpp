#include "app/support/ReportPrivacy.h"

#include "core/model/AsciiText.h"

#include <algorithm>
#include <cctype>

namespace qv::Diagnostics {

namespace {

constexpr size_t shortestPrivateText = 4;
constexpr std::string_view hidden = "[hidden]";

// A character that continues a file name, so that "/home/ann" is not taken
// for the home in "/home/anna".
bool isNameCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || byte >= 0x80 || std::string_view("._-~+@%#").find(c) != std::string_view::npos;
}

void addSessionTexts(std::vector<std::string>& texts, const AgentSession& session)
{
    for (const std::string* text : {&session.title, &session.narration, &session.attention, &session.actionObject,
                                    &session.pendingBashText})
        texts.push_back(*text);
    for (const AgentTodo& todo : session.todos)
        texts.push_back(todo.title);
    for (const AgentStep& step : session.steps)
        texts.push_back(step.text);
    for (const StreamLine& line : session.stream)
        texts.push_back(line.text);
}

} // namespace

std::string withHomeAsTilde(std::string text, const std::string& home)
{
    // A home of "/" would turn every path into "~".
    if (home.size() < 2)
        return text;
    std::string result;
    size_t copied = 0;
    size_t at = text.find(home);
    while (at != std::string::npos) {
        const size_t end = at + home.size();
        const bool midPath = at > 0 && (text[at - 1] == '/' || isNameCharacter(text[at - 1]));
        if (midPath || (end < text.size() && isNameCharacter(text[end]))) {
            at = text.find(home, at + 1);
            continue;
        }
        result.append(text, copied, at - copied).append("~");
        copied = end;
        at = text.find(home, end);
    }
    return result.append(text, copied);
}

std::vector<std::string> privateTexts(const AgentFeed& feed)
{
    std::vector<std::string> texts;
    for (const std::vector<AgentSession>* sessions : {&feed.hookSessions(), &feed.all()})
        for (const AgentSession& session : *sessions)
            addSessionTexts(texts, session);
    for (const auto& [id, command] : feed.askingIDs())
        texts.push_back(command);
    return texts;
}

std::string withoutPrivateTexts(std::string report, const std::string& home,
                                const std::vector<std::string>& privateTexts)
{
    std::vector<std::string> texts;
    for (const std::string& text : privateTexts) {
        if (text.size() >= shortestPrivateText)
            texts.push_back(text);
    }
    // Longest first, so a text that holds a shorter one goes whole.
    std::sort(texts.begin(), texts.end(),
              [](const auto& a, const auto& b) { return a.size() != b.size() ? a.size() > b.size() : a < b; });
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    for (const std::string& text : texts) {
        replaceAll(report, text, hidden);
        // A text may also appear as it was logged, with the home as "~".
        const std::string tilde = withHomeAsTilde(text, home);
        if (tilde != text && tilde.size() >= shortestPrivateText)
            replaceAll(report, tilde, hidden);
    }
    return withHomeAsTilde(std::move(report), home);
}

} // namespace qv::Diagnostics
