#include "app/linux/AgentPicture.h"
#include "app/model/NowPlayingInfo.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

AgentSession withAction(AgentStatus status, std::string verb, std::string object)
{
    AgentSession s;
    s.status = status;
    s.actionVerb = std::move(verb);
    s.actionObject = std::move(object);
    return s;
}

TEST(NowPlayingInfo, TheActionLineLeavesOutWhatIsEmpty)
{
    const std::vector<std::pair<AgentSession, std::string>> cases = {
        {withAction(AgentStatus::working, "Editing", "main.cpp"), "Editing main.cpp"},
        {withAction(AgentStatus::working, "Thinking", ""), "Thinking"},
        {withAction(AgentStatus::working, "", "main.cpp"), "main.cpp"},
        {withAction(AgentStatus::working, "", ""), "Working"},
        {withAction(AgentStatus::paused, "Editing", "main.cpp"), "Paused"},
        {withAction(AgentStatus::done, "Editing", "main.cpp"), "Finished"},
        {withAction(AgentStatus::idle, "Editing", "main.cpp"), "Idle"},
    };
    for (const auto& [session, line] : cases)
        EXPECT_EQ(actionLine(session), line);
}

// The key tells apart what is worth publishing again: not the agent, the
// project or the time, but whether the session can be paused from here, which
// the album line shows.
TEST(NowPlayingInfo, TheKeyHoldsOnlyWhatIsPublishedAgain)
{
    AgentSession s = withAction(AgentStatus::working, "Editing", "main.cpp");
    s.id = "s1";
    s.title = "Fix";
    const std::string key = nowPlayingInfo(s, 1, 3, true, 100).key;
    EXPECT_EQ(key, "s1|Fix|Editing main.cpp|false|1/3");
    AgentSession other = s;
    other.agent = "Codex";
    other.project = "web";
    EXPECT_EQ(nowPlayingInfo(other, 1, 3, true, 500).key, key);
    EXPECT_NE(nowPlayingInfo(other, 1, 3, false, 100).key, key);
    other.status = AgentStatus::paused;
    EXPECT_EQ(nowPlayingInfo(other, 1, 3, true, 100).key, "s1|Fix|Paused|true|1/3");
}

TEST(AgentPicture, NamesThatDifferInCaseOrPunctuationShareAKey)
{
    const std::vector<std::pair<std::string, QString>> cases = {
        {"Claude", "claude"},     {"Open Code", "opencode"}, {"OPEN-CODE", "opencode"},
        {"opencode", "opencode"}, {"GPT 5.1", "gpt51"},      {"\u00C9lan", "\u00E9lan"},
        {"!!!", ""},
    };
    for (const auto& [agent, key] : cases)
        EXPECT_EQ(agentKey(agent), key) << agent;
}

} // namespace
} // namespace qv::test
