#include "app/support/Updates.h"
#include "core/sys/ALog.h"
#include "tests/app/AppHarness.h"
#include "tests/app/QtEvents.h"
#include "tests/app/UrlCatcher.h"
#include "tests/support/CompressedBody.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

using State = Updates::State;
using namespace std::chrono_literals;

std::string feedFor(const std::string& version)
{
    return R"({"version": ")" + version +
           R"(", "notes": "https://quorvalent.app/releases/)" + version +
           R"(", "download": "https://quorvalent.app/download"})";
}

QByteArray feed(const std::string& version)
{
    return QByteArray::fromStdString(feedFor(version));
}

// An updater running version 0.1.0 over a settings file of its own, reading
// the feed from the test's server.
class UpdatesTest : public testing::Test {
protected:
    QCoreApplication& app = application();

    std::unique_ptr<Updates> make(const QByteArray& path = "/feed.json", std::chrono::milliseconds timeout = 20s,
                                  std::chrono::milliseconds deadline = 20s)
    {
        defaults.set(Updates::feedAddressKey, server.url(path).toString().toStdString());
        return std::make_unique<Updates>(environment({"0.1.0", "7", "Release"}, timeout, deadline));
    }

    Updates::Environment environment(BuildInfo build, std::chrono::milliseconds timeout = 20s,
                                     std::chrono::milliseconds deadline = 20s)
    {
        return {.clock = &clock,
                .scheduler = &scheduler,
                .mainQueue = &mainQueue,
                .defaults = &defaults,
                .network = &network,
                .build = std::move(build),
                .limits = {.maxBytes = 256 * 1024, .timeout = timeout, .deadline = deadline, .maxRedirects = 5}};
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
    UserDefaults defaults{home / "settings.json", clock};
    QNetworkAccessManager network;
    LoopbackHttpServer server;
};

TEST_F(UpdatesTest, TellsWhatTheFeedSays)
{
    struct Case {
        const char* name;
        HttpAnswer answer;
        State state;
        const char* latest;
        const char* error; // part of the error text
    };
    const QByteArray oversized = QByteArray(2 * 1024 * 1024, ' ') + QByteArray::fromStdString(feedFor("0.2.0"));
    const std::vector<Case> cases = {
        {"newer", {.body = feed("0.2.0")}, State::available, "0.2.0", ""},
        {"newer by a tenth part", {.body = feed("0.1.10")}, State::available, "0.1.10", ""},
        {"same", {.body = feed("0.1")}, State::upToDate, "0.1", ""},
        {"older", {.body = feed("0.0.9")}, State::upToDate, "0.0.9", ""},
        {"malformed", {.body = R"({"version": "0.2.0", "download": )"}, State::failed, "", "not a JSON object"},
        {"no release number", {.body = feed("latest")}, State::failed, "", "not a release number"},
        {"missing", {.status = 404, .body = "gone"}, State::failed, "", "answered 404"},
        {"oversized", {.body = oversized}, State::failed, "", "more than the 262144"},
        {"oversized without length", {.streamed = 2 * 1024 * 1024}, State::failed, "", "more than the 262144"},
        {"redirect to http", {.status = 302, .headers = {{"Location", "http://quorvalent.app/updates.json"}}},
         State::failed, "", "plain http is taken from this machine only"},
        // Within the 20 s the check waits, so refused at once.
        {"compressed", {.body = gzipped(feed("0.2.0")), .headers = {{"Content-Encoding", "gzip"}}}, State::failed, "",
         "is compressed (gzip), which is not accepted"},
        {"a deflate bomb",
         {.body = deflated(QByteArray(64 << 20, '\0')), .headers = {{"Content-Encoding", "deflate"}}}, State::failed,
         "", "is compressed (deflate), which is not accepted"},
        // Followed: the refusal comes from the closed port it leads to.
        {"redirect to https", {.status = 302, .headers = {{"Location", "https://127.0.0.1:1/feed.json"}}},
         State::failed, "", "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/feed.json", c.answer);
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
    server.redirect("/old.json", server.url("/feed.json"), 301);
    server.serve("/feed.json", {.body = feed("1.0")});
    const auto updates = make("/old.json");
    checkAndWait(*updates);
    EXPECT_EQ(updates->state(), State::available) << updates->errorText().toStdString();
    EXPECT_EQ(updates->downloadAddress(), QUrl("https://quorvalent.app/download"));
    EXPECT_EQ(updates->notesAddress(), QUrl("https://quorvalent.app/releases/1.0"));
    EXPECT_EQ(server.requestsFor("/feed.json"), 1u);
}

TEST_F(UpdatesTest, GivesUpOnASilentServer)
{
    server.serve("/feed.json", {.silent = true});
    const auto updates = make("/feed.json", 300ms);
    checkAndWait(*updates);
    EXPECT_EQ(updates->state(), State::failed);
    EXPECT_EQ(updates->errorText(),
              "Couldn't read the update feed: nothing came from " + server.url("/feed.json").toString() + " for 0.3 s");
}

TEST_F(UpdatesTest, GivesUpOnAServerThatTricklesPastTheDeadline)
{
    server.serve("/feed.json", {.body = feed("0.2.0"), .trickle = 20ms});
    const auto updates = make("/feed.json", 20s, 300ms);
    const size_t mark = ALog::recent().size();
    checkAndWait(*updates);
    EXPECT_EQ(updates->state(), State::failed);
    const std::string error = "Couldn't read the update feed: " + server.url("/feed.json").toString().toStdString() +
                              " took longer than 0.3 s";
    EXPECT_EQ(updates->errorText().toStdString(), error);
    EXPECT_EQ(ALog::recent().at(mark).message, "Update check failed: " + error);
}

// A refusal or a failed transfer tells its cause, never a status, and names
// the feed's address without what it carries beyond its path.
TEST_F(UpdatesTest, TellsWhyACheckFailed)
{
    const struct {
        const char* name;
        const char* address; // "{base}" is the server's http://127.0.0.1:port, "{port}" its port
        HttpAnswer answer;
        const char* error;
        std::chrono::milliseconds timeout = 20s;
    } cases[] = {
        {"silent", "{base}/feed.json?key=s3cr3t#frag", {.silent = true},
         "Couldn't read the update feed: nothing came from {base}/feed.json for 0.3 s", 300ms},
        {"compressed", "http://anne-user:hunter2@127.0.0.1:{port}/feed.json?key=s3cr3t",
         {.body = gzipped(feed("0.2.0")), .headers = {{"Content-Encoding", "gzip"}}},
         "Couldn't read the update feed: {base}/feed.json is compressed (gzip), which is not accepted"},
        {"cut off", "{base}/feed.json?key=s3cr3t",
         {.body = feed("0.2.0").left(10), .headers = {{"Content-Length", "1000"}}, .trickle = 1ms},
         "Couldn't read the update feed: Connection closed"},
        {"off the rules", "http://anne-user:hunter2@quorvalent.app/updates.json?key=s3cr3t#frag", {},
         "Couldn't read the update feed: plain http is taken from this machine only: "
         "http://quorvalent.app/updates.json"},
        {"not an address", "s3cr3t-token", {}, "Couldn't read the update feed: not a network address"},
        {"not a valid address", "https://exa mple.org/?key=s3cr3t", {},
         "Couldn't read the update feed: not a valid address"},
    };
    const auto filled = [this](const char* text) {
        return fmt::format(fmt::runtime(text), fmt::arg("base", server.url("").toString().toStdString()),
                           fmt::arg("port", server.url("").port()));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/feed.json?key=s3cr3t", c.answer);
        defaults.set(Updates::feedAddressKey, filled(c.address));
        Updates updates(environment({"0.1.0", "", ""}, c.timeout));
        const size_t mark = ALog::recent().size();
        checkAndWait(updates);
        EXPECT_EQ(updates.state(), State::failed);
        EXPECT_EQ(updates.errorText().toStdString(), filled(c.error));
        EXPECT_EQ(ALog::recent().at(mark).message, "Update check failed: " + updates.errorText().toStdString());
    }
}

TEST_F(UpdatesTest, RefusesAFeedAddressOffTheRulesWithoutAsking)
{
    defaults.set(Updates::feedAddressKey, "http://quorvalent.app/updates.json");
    Updates updates(environment({"0.1.0", "", ""}));
    mainQueue.drain();
    updates.checkNow();
    ASSERT_TRUE(runUntil([&] { return updates.state() != State::checking; }));
    EXPECT_EQ(updates.state(), State::failed);
    EXPECT_NE(updates.errorText().toStdString().find("plain http is taken from this machine only"), std::string::npos)
        << updates.errorText().toStdString();
}

TEST_F(UpdatesTest, CanCheckOnceTheMainQueueRunsAndNotWhileChecking)
{
    server.serve("/feed.json", {.silent = true});
    const auto updates = make("/feed.json", 500ms);
    int changes = 0;
    QObject::connect(updates.get(), &Updates::canCheckChanged, [&] { ++changes; });
    EXPECT_FALSE(updates->canCheck());
    updates->checkNow(); // offered only once canCheck is true, but harmless before
    mainQueue.drain();
    EXPECT_FALSE(updates->canCheck()) << "a check runs";
    updates->checkNow();
    ASSERT_TRUE(runUntil([&] { return updates->state() != State::checking; }, 10000));
    EXPECT_TRUE(updates->canCheck());
    EXPECT_EQ(server.requestsFor("/feed.json"), 1u) << "one check at a time";
    // false → true once; the posted true changed nothing and told no one.
    EXPECT_EQ(changes, 1);
}

TEST_F(UpdatesTest, AutomaticChecksComeOnceADayWhileOn)
{
    server.serve("/feed.json", {.body = feed("0.1.0")});
    const auto updates = make();
    mainQueue.drain();
    EXPECT_TRUE(updates->checksAutomatically()) << "on by default";
    const auto lookAndWait = [&] {
        scheduler.fire();
        runUntil([&] { return updates->state() != State::checking; }, 10000);
    };
    lookAndWait();
    EXPECT_EQ(server.requestsFor("/feed.json"), 1u) << "never checked before";
    clock.advance(Updates::automaticInterval - 1);
    lookAndWait();
    EXPECT_EQ(server.requestsFor("/feed.json"), 1u) << "checked less than a day ago";
    clock.advance(1);
    lookAndWait();
    EXPECT_EQ(server.requestsFor("/feed.json"), 2u);
    updates->setChecksAutomatically(false);
    clock.advance(3 * Updates::automaticInterval);
    lookAndWait();
    EXPECT_EQ(server.requestsFor("/feed.json"), 2u) << "automatic checks off";
    updates->checkNow();
    runUntil([&] { return updates->state() != State::checking; }, 10000);
    EXPECT_EQ(server.requestsFor("/feed.json"), 3u) << "a check on request still runs";
}

TEST_F(UpdatesTest, ASettingsFileReadOnlyInPartChecksOnlyWhenItSaysSo)
{
    server.serve("/feed.json", {.body = feed("0.1.0")});
    const std::string address = server.url("/feed.json").toString().toStdString();
    const std::string start = R"({"updateFeedAddress": ")" + address + R"(", )";
    struct Case {
        const char* name;
        std::string settings;
        bool checks;
        bool toldWhy;
    };
    const std::vector<Case> cases = {
        {"switched off past the mistake", start + R"("lastUpdateCheck": 0,, "automaticUpdateChecks": false})", false,
         true},
        {"switched off before the mistake", start + R"("automaticUpdateChecks": false,})", false, false},
        {"not a flag, before the mistake", start + R"("automaticUpdateChecks": "off",})", false, true},
        {"switched on before the mistake", start + R"("automaticUpdateChecks": true,})", true, false},
        {"not mentioned in a whole file", start + R"("lastUpdateCheck": 0})", true, false},
    };
    const auto toldWhy = [] {
        const auto entries = ALog::recent();
        return std::count_if(entries.begin(), entries.end(), [](const ALog::Entry& entry) {
            return entry.message == "Automatic update checks are off for this run: the settings file couldn't be "
                                    "read whole, so whether they were switched off isn't known";
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        folder.write("settings.json", c.settings);
        UserDefaults partial(folder / "settings.json", clock);
        Updates::Environment env = environment({"0.1.0", "7", "Release"});
        env.defaults = &partial;
        const auto toldBefore = toldWhy();
        Updates updates(env);
        mainQueue.drain();
        const size_t requests = server.requestsFor("/feed.json");
        for (int look = 0; look < 3; ++look) {
            scheduler.fire();
            runUntil([&] { return updates.state() != State::checking; }, 10000);
        }
        EXPECT_EQ(updates.checksAutomatically(), c.checks);
        EXPECT_EQ(server.requestsFor("/feed.json"), requests + (c.checks ? 1 : 0));
        EXPECT_EQ(toldWhy() - toldBefore, c.toldWhy ? 1 : 0);
        if (!c.checks) {
            updates.setChecksAutomatically(true);
            scheduler.fire();
            runUntil([&] { return updates.state() != State::checking; }, 10000);
            EXPECT_EQ(server.requestsFor("/feed.json"), requests + 1) << "the user's own choice counts";
        }
    }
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
    EXPECT_FALSE(UserDefaults(defaults.path(), clock).boolValue(Updates::automaticKey).value_or(true));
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
        Updates updates(environment(c.build));
        EXPECT_EQ(updates.versionLabel().toStdString(), c.label);
    }
    EXPECT_EQ(BuildInfo::current().version, "0.1.0");
}

TEST_F(UpdatesTest, OpensOnlyTheAddressesOfANewerRelease)
{
    UrlCatcher browser(QStringLiteral("https"));
    server.serve("/feed.json", {.body = feed("0.1.0")});
    const auto updates = make();
    checkAndWait(*updates);
    updates->openDownload();
    updates->openNotes();
    EXPECT_TRUE(browser.opened.empty()) << "up to date: nothing to open";

    server.serve("/feed.json", {.body = feed("0.3")});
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
