#include "app/model/DockMenu.h"
#include "tests/app/AppHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qv::test {
namespace {

using Kind = MenuItem::Kind;

std::vector<std::string> titles(const std::vector<MenuItem>& items)
{
    std::vector<std::string> result;
    for (const MenuItem& item : items)
        result.push_back(item.title);
    return result;
}

const MenuItem& itemTitled(const std::vector<MenuItem>& items, const std::string& title)
{
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const MenuItem& item) { return item.title == title; });
    if (found == items.end())
        throw std::runtime_error("no item " + title);
    return *found;
}

TEST(DockMenu, NoModelNoMenu)
{
    EXPECT_FALSE(dockMenu(nullptr, {}));
}

TEST(DockMenu, NoSessions)
{
    AppHarness app({.launch = {.noWindow = true}});
    int screenSaver = 0, preview = 0, quit = 0;
    const auto menu = dockMenu(&app.model(), {[&] { ++screenSaver; }, [&] { ++preview; }, [&] { ++quit; }});
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"Agents", "No agents running", "", "Start Screen Saver",
                                                        "Lock Screen Preview", "", "Quit"}));
    EXPECT_EQ((*menu)[0].kind, Kind::header);
    EXPECT_FALSE((*menu)[1].enabled);
    EXPECT_EQ((*menu)[2].kind, Kind::separator);
    EXPECT_EQ((*menu)[5].kind, Kind::separator);
    (*menu)[3].run();
    (*menu)[4].run();
    EXPECT_EQ(screenSaver, 1);
    EXPECT_EQ(preview, 1);
    EXPECT_EQ(quit, 0);
    (*menu)[6].run();
    EXPECT_EQ(quit, 1);
}

// Whatever the sessions, the menu ends with the application's quit command,
// under a separator.
TEST(DockMenu, EndsWithQuit)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    app.processes.pidOf = {{"a", 10}};
    app.report({workingSession("a", now), workingSession("b", now - 1)});
    app.model().refresh();
    const auto menu = dockMenu(&app.model(), {});
    ASSERT_TRUE(menu);
    ASSERT_GE(menu->size(), 2u);
    const MenuItem& last = menu->back();
    EXPECT_EQ(last.title, "Quit");
    EXPECT_EQ(last.kind, Kind::action);
    EXPECT_TRUE(last.enabled);
    EXPECT_TRUE(last.submenu.empty());
    EXPECT_EQ((*menu)[menu->size() - 2].kind, Kind::separator);
}

TEST(DockMenu, SessionsWithFocusStatusAndProcessActions)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    AgentSession waiting = workingSession("w", now);
    waiting.status = AgentStatus::waiting;
    waiting.title = "Fix the build";
    AgentSession paused = workingSession("p", now - 1);
    paused.title = "Write docs";
    AgentSession loose = workingSession("l", now - 2);
    loose.title = "No process";
    app.processes.pidOf = {{"w", 10}, {"p", 20}};
    app.processes.stopped = {20};
    app.report({waiting, paused, loose});
    app.model().refresh();

    const auto menu = dockMenu(&app.model(), {});
    ASSERT_TRUE(menu);
    const MenuItem& first = itemTitled(*menu, "Fix the build");
    EXPECT_EQ(first.subtitle, "Claude · app · Needs you");
    EXPECT_EQ(first.symbol, "hand.raised.circle.fill");
    EXPECT_TRUE(first.checked) << "a waiting session takes the focus";
    EXPECT_EQ(titles(first.submenu), (std::vector<std::string>{"Show on Screen Saver", "Pause"}));

    const MenuItem& second = itemTitled(*menu, "Write docs");
    EXPECT_FALSE(second.checked);
    EXPECT_EQ(titles(second.submenu), (std::vector<std::string>{"Show on Screen Saver", "Resume"}));
    EXPECT_EQ(titles(itemTitled(*menu, "No process").submenu), (std::vector<std::string>{"Show on Screen Saver"}));

    // Resume sends the opposite of what the menu showed, and refreshes.
    app.clearLog();
    second.submenu[1].run();
    EXPECT_THAT(app.log(), ::testing::Contains("processes.resume(20)"));
}

TEST(DockMenu, ShowOnScreenSaverHoldsTheFocusAndPublishes)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    AgentSession other = workingSession("o", now);
    other.title = "Other";
    app.report({workingSession("f", now), other});
    const auto menu = dockMenu(&app.model(), {});
    ASSERT_TRUE(menu);
    std::remove((app.home / ".quorvalent/control.json").c_str());
    const int64_t before = app.model().refreshCount();
    itemTitled(*menu, "Other").submenu[0].run();
    EXPECT_EQ(app.feed().focusedID(), "o");
    EXPECT_EQ(app.feed().manualUntil(), app.clock.now() + 120);
    EXPECT_EQ(app.feed().lastRotate(), app.clock.now());
    EXPECT_TRUE(pathExists(app.home / ".quorvalent/control.json"));
    EXPECT_EQ(app.model().refreshCount(), before + 1);
}

TEST(DockMenu, StatusWordsAndSymbols)
{
    const std::vector<std::tuple<AgentStatus, std::string, std::string>> table = {
        {AgentStatus::working, "Working", "play.circle.fill"},
        {AgentStatus::waiting, "Needs you", "hand.raised.circle.fill"},
        {AgentStatus::paused, "Paused", "pause.circle.fill"},
        {AgentStatus::done, "Finished", "checkmark.circle"},
        {AgentStatus::idle, "Idle", "moon.circle"},
    };
    for (const auto& [status, word, symbol] : table) {
        EXPECT_EQ(dockStatusWord(status), word);
        EXPECT_EQ(dockStatusSymbol(status), symbol);
    }
}

} // namespace
} // namespace qv::test
