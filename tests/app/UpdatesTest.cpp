#include "app/support/Updates.h"
#include "tests/app/AppHarness.h"
#include "tests/app/QtEvents.h"
#include "tests/app/UrlCatcher.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using State = Updates::State;
using Response = LoopbackHttpServer::Response;

std::string feedFor(const std::string& version)
{
    return R"({"version": ")" + version +
           R"(", "notes": "https://quorvalent.app/releases/)" + version +
           R"(", "download": "https://quorvalent.app/download"})";
}

// An updater running version 0.1.0 over a settings file of its own, reading
// the feed from the test's server.
class UpdatesTest : public testing::Test {
protected:
    void SetUp() override { application(); }

    std::unique_ptr<Updates> make(const std::string& path = "/feed.json", FetchLimits limits = {})
    {
        defaults.set(Updates::feedAddressKey, server.address(path));
        return std::make_unique<Updates>(Updates::Environment{.clock = &clock,
                                                              .scheduler = &scheduler,
                                                              .mainQueue = &mainQueue,
                                                              .defaults = &defaults,
                                                              .build = {"0.1.0", "7", "Release"},
                                                              .limits = limits});
    }

    // Checks on request and waits for the outcome.
    void checkAndWait(Updates& updates)
    {
        mainQueue.drain();
        updates.checkNow();
        EXPECT_EQ(updates.state(), State::checking);
        ASSERT_TRUE(runUntil([&] { return updates.state() != State::checking; }, 10000));
    }

    ManualClock clock{1'700'000'000};
    ManualScheduler scheduler;
    FakeMainQueue mainQueue;
    TempDir home;
    UserDefaults defaults{home / "settings.json"};
    LoopbackHttpServer server;
};

TEST_F(UpdatesTest, TellsWhatTheFeedSays)
{
    struct Case {
        const char* name;
        Response response;
        State state;
        const char* latest;
        const char* error; // part of the error text
    };
    const std::vector<Case> cases = {
        {"newer", {.body = feedFor("0.2.0")}, State::available, "0.2.0", ""},
        {"newer by a tenth part", {.body = feedFor("0.1.10")}, State::available, "0.1.10", ""},
        {"same", {.body = feedFor("0.1")}, State::upToDate, "0.1", ""},
        {"older", {.body = feedFor("0.0.9")}, State::upToDate, "0.0.9", ""},
        {"malformed", {.body = R"({"version": "0.2.0", "download": )"}, State::failed, "", "not a JSON object"},
        {"no release number", {.body = feedFor("latest")}, State::failed, "", "not a release number"},
        {"missing", {.status = 404, .body = "gone"}, State::failed, "", "404"},
        {"oversized", {.body = std::string(2 * 1024 * 1024, ' ') + feedFor("0.2.0")}, State::failed, "",
         "larger than"},
        {"oversized without length",
         {.body = std::string(2 * 1024 * 1024, ' ') + feedFor("0.2.0"), .withLength = false},
         State::failed, "", "larger than"},
        {"redirect to http",
         {.status = 302, .headers = {{"Location", "http://quorvalent.app/updates.json"}}},
         State::failed, "", "not https"},
        // Followed: the refusal comes from the closed port it leads to.
        {"redirect to https", {.status = 302, .headers = {{"Location", "https://127.0.0.1:1/feed.json"}}},
         State::failed, "", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/feed.json", c.response);
        const auto updates = make();
        checkAndWait(*updates);
        EXPECT_EQ(updates->state(), c.state) << updates->errorText().toStdString();
        EXPECT_EQ(updates->property("state").toString(), updates->stateText());
        EXPECT_EQ(updates->latestVersion().toStdString(), c.latest);
        EXPECT_NE(updates->errorText().toStdString().find(c.error), std::string::npos)
            << updates->errorText().toStdString();
        EXPECT_TRUE(updates->canCheck());
        EXPECT_EQ(defaults.numberValue(Updates::lastCheckKey), clock.now());
    }
}

TEST_F(UpdatesTest, FollowsARedirectThatStaysOnTheRules)
{
    server.serve("/old.json", {.status = 301, .headers = {{"Location", "/feed.json"}}});
    server.serve("/feed.json", {.body = feedFor("1.0")});
    const auto updates = make("/old.json");
    checkAndWait(*updates);
    EXPECT_EQ(updates->state(), State::available) << updates->errorText().toStdString();
    EXPECT_EQ(updates->downloadAddress(), QUrl("https://quorvalent.app/download"));
    EXPECT_EQ(updates->notesAddress(), QUrl("https://quorvalent.app/releases/1.0"));
    EXPECT_EQ(server.requests("/feed.json"), 1);
}

TEST_F(UpdatesTest, GivesUpOnASilentServer)
{
    server.serve("/feed.json", {.silent = true});
    const auto updates = make("/feed.json", {.maxBytes = 256 * 1024, .timeoutMs = 300, .maxRedirects = 5});
    checkAndWait(*updates);
    EXPECT_EQ(updates->state(), State::failed);
    EXPECT_NE(updates->errorText().toStdString().find("No answer within 0.3 seconds"), std::string::npos)
        << updates->errorText().toStdString();
}

TEST_F(UpdatesTest, RefusesAFeedAddressOffTheRulesWithoutAsking)
{
    defaults.set(Updates::feedAddressKey, "http://quorvalent.app/updates.json");
    Updates updates({.clock = &clock, .scheduler = &scheduler, .mainQueue = &mainQueue, .defaults = &defaults,
                     .build = {"0.1.0", "", ""}, .limits = {}});
    mainQueue.drain();
    updates.checkNow();
    ASSERT_TRUE(runUntil([&] { return updates.state() != State::checking; }));
    EXPECT_EQ(updates.state(), State::failed);
    EXPECT_NE(updates.errorText().toStdString().find("https://"), std::string::npos);
}

TEST_F(UpdatesTest, CanCheckOnceTheMainQueueRunsAndNotWhileChecking)
{
    server.serve("/feed.json", {.silent = true});
    const auto updates = make("/feed.json", {.maxBytes = 1024, .timeoutMs = 500, .maxRedirects = 0});
    int changes = 0;
    QObject::connect(updates.get(), &Updates::canCheckChanged, [&] { ++changes; });
    EXPECT_FALSE(updates->canCheck());
    updates->checkNow(); // offered only once canCheck is true, but harmless before
    mainQueue.drain();
    EXPECT_FALSE(updates->canCheck()) << "a check runs";
    updates->checkNow();
    ASSERT_TRUE(runUntil([&] { return updates->state() != State::checking; }, 10000));
    EXPECT_TRUE(updates->canCheck());
    EXPECT_EQ(server.requests("/feed.json"), 1) << "one check at a time";
    // false → true once; the posted true changed nothing and told no one.
    EXPECT_EQ(changes, 1);
}

TEST_F(UpdatesTest, AutomaticChecksComeOnceADayWhileOn)
{
    server.serve("/feed.json", {.body = feedFor("0.1.0")});
    const auto updates = make();
    mainQueue.drain();
    EXPECT_TRUE(updates->checksAutomatically()) << "on by default";
    const auto lookAndWait = [&] {
        scheduler.fire();
        runUntil([&] { return updates->state() != State::checking; }, 10000);
    };
    lookAndWait();
    EXPECT_EQ(server.requests("/feed.json"), 1) << "never checked before";
    clock.advance(Updates::automaticInterval - 1);
    lookAndWait();
    EXPECT_EQ(server.requests("/feed.json"), 1) << "checked less than a day ago";
    clock.advance(1);
    lookAndWait();
    EXPECT_EQ(server.requests("/feed.json"), 2);
    updates->setChecksAutomatically(false);
    clock.advance(3 * Updates::automaticInterval);
    lookAndWait();
    EXPECT_EQ(server.requests("/feed.json"), 2) << "automatic checks off";
    updates->checkNow();
    runUntil([&] { return updates->state() != State::checking; }, 10000);
    EXPECT_EQ(server.requests("/feed.json"), 3) << "a check on request still runs";
}

TEST_F(UpdatesTest, EveryWriteOfAutomaticChecksIsToldAndStored)
{
    const auto updates = make();
    int told = 0;
    QObject::connect(updates.get(), &Updates::checksAutomaticallyChanged, [&] { ++told; });
    updates->setChecksAutomatically(true);
    updates->setChecksAutomatically(true);
    EXPECT_EQ(told, 2);
    updates->setChecksAutomatically(false);
    EXPECT_EQ(told, 3);
    EXPECT_FALSE(UserDefaults(defaults.path()).boolValue(Updates::automaticKey).value_or(true));
}

TEST_F(UpdatesTest, VersionLabel)
{
    struct Case {
        BuildInfo build;
        const char* label;
    };
    const std::vector<Case> cases = {
        {{"2.1", "57", ""}, "2.1 (57)"},
        {{"2.1", "", ""}, "2.1 (?)"},
        {{"", "", ""}, "? (?)"},
    };
    for (const Case& c : cases) {
        Updates updates({.clock = &clock, .scheduler = &scheduler, .mainQueue = &mainQueue, .defaults = &defaults,
                         .build = c.build, .limits = {}});
        EXPECT_EQ(updates.versionLabel().toStdString(), c.label);
    }
    EXPECT_EQ(BuildInfo::current().version, "0.1.0");
}

TEST_F(UpdatesTest, OpensOnlyTheAddressesOfANewerRelease)
{
    UrlCatcher browser(QStringLiteral("https"));
    server.serve("/feed.json", {.body = feedFor("0.1.0")});
    const auto updates = make();
    checkAndWait(*updates);
    updates->openDownload();
    updates->openNotes();
    EXPECT_TRUE(browser.opened.empty()) << "up to date: nothing to open";

    server.serve("/feed.json", {.body = feedFor("0.3")});
    checkAndWait(*updates);
    updates->openDownload();
    updates->openNotes();
    EXPECT_EQ(browser.opened,
              (std::vector<QUrl>{QUrl("https://quorvalent.app/download"), QUrl("https://quorvalent.app/releases/0.3")}));
}

TEST(UpdatesOfTheModel, TheModelHoldsTheUpdater)
{
    AppHarness app;
    EXPECT_EQ(app.model().property("updates").value<Updates*>(), app.model().updates());
}

} // namespace
} // namespace qv::test
