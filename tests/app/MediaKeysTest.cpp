#include "core/sys/ALog.h"
#include "tests/app/AppHarness.h"
#include "tests/app/NowPlayingOnBus.h"
#include "tests/app/QtEvents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

TEST_F(NowPlayingOnBus, TheMediaKeysRunTheCommands)
{
    std::vector<std::string> ran;
    const auto note = [&ran](const char* name) { return [&ran, name] { ran.emplace_back(name); }; };
    player->setCommands({note("play"), note("pause"), note("toggle"), note("next"), note("previous")});
    player->setEnabled(true);
    player->update(nowPlayingSession("s1", AgentStatus::working), 0, 1, true);
    const auto press = [&](std::initializer_list<const char*> methods) {
        ran.clear();
        for (const char* method : methods) {
            const QDBusMessage reply = callPlayer(*client, method);
            if (std::string_view(method) != "PlayPause") { // see below
                EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method << ": " << reply.errorMessage().toStdString();
            }
        }
        return ran;
    };
    EXPECT_THAT(press({"Play", "Pause", "PlayPause", "Next", "Previous", "Stop"}),
                ElementsAre("play", "pause", "toggle", "next", "previous"));

    // What the player does not offer has no effect: no pause of an agent that
    // cannot be paused from here, no play of a finished session.
    player->update(nowPlayingSession("s1", AgentStatus::working), 0, 1, false);
    EXPECT_THAT(press({"Pause", "PlayPause"}), ElementsAre());
    player->update(nowPlayingSession("s1", AgentStatus::done), 0, 1, true);
    EXPECT_THAT(press({"Play", "Pause", "PlayPause"}), ElementsAre());
    player->update(nowPlayingSession("s1", AgentStatus::paused), 0, 1, true);
    EXPECT_THAT(press({"Pause", "PlayPause", "Play"}), ElementsAre("toggle", "play"));

    // Play/pause answers whether it was on offer: the protocol asks an error
    // when it is not, so that playerctl does not report success.
    const auto playPause = [&] { return callPlayer(*client, "PlayPause"); };
    EXPECT_EQ(playPause().type(), QDBusMessage::ReplyMessage);
    player->update(nowPlayingSession("s1", AgentStatus::working), 0, 1, false);
    const QDBusMessage refused = playPause();
    EXPECT_EQ(refused.errorName(), "org.freedesktop.DBus.Error.NotSupported");
    EXPECT_EQ(refused.errorMessage(), "The session on show cannot be paused or resumed from here");
    player->update(nowPlayingSession("s1", AgentStatus::done), 0, 1, true);
    EXPECT_EQ(playPause().errorName(), "org.freedesktop.DBus.Error.NotSupported");
}

// The model's commands behind the media keys, end to end.
TEST_F(NowPlayingOnBus, NextAndPreviousOverTheBusMoveTheFeedsFocus)
{
    AppHarness app({.launch = {.noWindow = true}, .nowPlaying = &*player});
    const double now = app.clock.now() + 31;
    app.processes.pidOf = {{"a", 100}};
    app.report({workingSession("a", now), workingSession("b", now), workingSession("c", now)});
    app.model().refresh();
    const std::string first = app.feed().sessions()[0].id;
    const std::string second = app.feed().sessions()[1].id;
    ASSERT_EQ(app.feed().focused()->id, first);
    EXPECT_TRUE(playerProperties().value("CanGoNext").toBool());

    const auto press = [&](const char* method) { return callPlayer(*client, method).type(); };
    ASSERT_EQ(press("Next"), QDBusMessage::ReplyMessage);
    EXPECT_EQ(app.feed().focusedID(), second);
    const QVariantMap properties = playerProperties();
    EXPECT_EQ(metadataOf(properties).value("xesam:title").toString(), QString::fromStdString("Session " + second));
    EXPECT_TRUE(metadataOf(properties).value("xesam:artist").toStringList().value(0).endsWith("2 of 3"));

    ASSERT_EQ(press("Previous"), QDBusMessage::ReplyMessage);
    EXPECT_EQ(app.feed().focusedID(), first);

    // Play/pause pauses the focused session's agent when its process is known.
    app.clearLog();
    app.feed().focus("a");
    ASSERT_EQ(press("PlayPause"), QDBusMessage::ReplyMessage);
    EXPECT_THAT(app.log(), Contains("processes.pause(100)"));
}

// A session whose agent runs its work out of reach of a pause (a Codex
// session served by the shared daemon) shows no pause on the media controls,
// and one that can be paused does, end to end from the model's process scan.
TEST_F(NowPlayingOnBus, OnlyASessionThatCanBePausedOffersPause)
{
    AppHarness app({.launch = {.noWindow = true}, .nowPlaying = &*player});
    const double now = app.clock.now() + 31;
    app.processes.pidOf = {{"served", 100}, {"own", 200}};
    app.processes.unpausable = {100};
    app.report({workingSession("served", now), workingSession("own", now)});
    app.feed().focus("served");
    app.model().refresh();
    ASSERT_EQ(app.feed().focusedID(), "served");
    EXPECT_FALSE(playerProperties().value("CanPause").toBool());
    app.clearLog();
    ASSERT_EQ(callPlayer(*client, "Pause").type(), QDBusMessage::ReplyMessage);
    EXPECT_THAT(app.log(), ::testing::Not(Contains(::testing::StartsWith("processes.pause"))));

    app.feed().focus("own");
    app.model().refresh();
    EXPECT_TRUE(playerProperties().value("CanPause").toBool());
    ASSERT_EQ(callPlayer(*client, "Pause").type(), QDBusMessage::ReplyMessage);
    EXPECT_THAT(app.log(), Contains("processes.pause(200)"));
}

TEST(NowPlayingWithoutBus, NothingFailsAndTheMissingBusIsLoggedOnce)
{
    application();
    const auto logged = [] {
        const auto entries = ALog::recent();
        return std::count_if(entries.begin(), entries.end(), [](const ALog::Entry& e) {
            return e.message.find("No session bus: the media controls") != std::string::npos;
        });
    };
    const auto before = logged();
    ManualClock clock;
    TempDir home;
    NowPlaying player(QDBusConnection::connectToBus("unix:path=/nonexistent/quorvalent-test-bus", "np-none"), clock,
                      home.path());
    for (int i = 0; i < 3; ++i) {
        player.setEnabled(true);
        player.update(nowPlayingSession("s1", AgentStatus::working), 0, 1, true);
        player.setEnabled(false);
    }
    EXPECT_FALSE(player.onBus());
    EXPECT_EQ(logged(), before + 1);
    QDBusConnection::disconnectFromBus("np-none");
}

} // namespace
} // namespace qv::test
