#include "tests/app/NowPlayingOnBus.h"
#include "tests/app/PropertiesSpy.h"
#include "tests/app/QtEvents.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QUrl>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST_F(NowPlayingOnBus, TheFocusedSessionIsALiveTrack)
{
    EXPECT_FALSE(nameOwned());
    player->setEnabled(true);
    ASSERT_TRUE(nameOwned());
    player->update(nowPlayingSession("s1", AgentStatus::working), 0, 1, true);

    const QVariantMap root = readAll(*client, mprisRoot);
    EXPECT_EQ(root.value("Identity").toString(), "Quorvalent");
    EXPECT_EQ(root.value("DesktopEntry").toString(), "quorvalent");
    EXPECT_FALSE(root.value("CanQuit").toBool());
    EXPECT_FALSE(root.value("CanRaise").toBool());

    const QVariantMap properties = playerProperties();
    EXPECT_EQ(properties.value("PlaybackStatus").toString(), "Playing");
    EXPECT_FALSE(properties.value("CanSeek").toBool());
    EXPECT_TRUE(properties.value("CanControl").toBool());
    EXPECT_TRUE(properties.value("CanPlay").toBool());
    EXPECT_TRUE(properties.value("CanPause").toBool());
    EXPECT_EQ(properties.value("Rate").toDouble(), 1.0);
    EXPECT_EQ(properties.value("Position").toLongLong(), 30'000'000);
    const QVariantMap metadata = metadataOf(properties);
    EXPECT_EQ(metadata.value("xesam:title").toString(), "Fix the build");
    EXPECT_EQ(metadata.value("xesam:artist").typeId(), QMetaType::QStringList);
    EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList{"Claude \u00B7 app"});
    EXPECT_EQ(metadata.value("xesam:album").toString(), "Editing main.cpp");
    EXPECT_EQ(trackIdOf(properties), "/org/quorvalent/Quorvalent/session/s1");
    // A live stream has no length; the agent's picture is a file the desktop
    // can read, copied out of the resources into the state folder's cache.
    EXPECT_FALSE(metadata.contains("mpris:length"));
    const QString art = metadata.value("mpris:artUrl").toString();
    EXPECT_TRUE(art.startsWith("file:///")) << art.toStdString();
    EXPECT_TRUE(art.endsWith("/.quorvalent/cache/agent-claude.png")) << art.toStdString();
}

TEST_F(NowPlayingOnBus, WhatTheMediaControlsShow)
{
    struct Case {
        const char* name;
        AgentStatus status;
        std::string attention;
        int64_t index, count;
        bool controllable;
        QString playback, artist, album;
        bool canStep;
        // A pause only where it would pause the agent; a play where it would
        // resume it, and while the session plays.
        bool canPlay, canPause;
    };
    const QString dot = QStringLiteral(" \u00B7 ");
    const std::vector<Case> cases = {
        {"one session", AgentStatus::working, "", 0, 1, true, "Playing", "Claude" + dot + "app", "Editing main.cpp",
         false, true, true},
        {"first of three", AgentStatus::working, "", 0, 3, true, "Playing", "Claude" + dot + "app" + dot + "1 of 3",
         "Editing main.cpp", true, true, true},
        {"third of three", AgentStatus::working, "", 2, 3, true, "Playing", "Claude" + dot + "app" + dot + "3 of 3",
         "Editing main.cpp", true, true, true},
        {"paused", AgentStatus::paused, "", 0, 1, true, "Paused", "Claude" + dot + "app", "Paused", false, true,
         false},
        {"cannot be controlled", AgentStatus::working, "", 0, 2, false, "Playing",
         "Claude" + dot + "app" + dot + "1 of 2", "Editing main.cpp" + dot + "can't be paused from here", true, true,
         false},
        {"paused, its process gone", AgentStatus::paused, "", 0, 1, false, "Paused", "Claude" + dot + "app",
         "Paused" + dot + "can't be paused from here", false, false, false},
        {"waiting for approval", AgentStatus::waiting, "", 0, 1, true, "Playing", "Claude" + dot + "app",
         "Needs your approval", false, true, true},
        {"waiting with a question", AgentStatus::waiting, "Allow make?", 0, 1, true, "Playing",
         "Claude" + dot + "app", "Allow make?", false, true, true},
        {"finished", AgentStatus::done, "", 0, 1, true, "Paused", "Claude" + dot + "app", "Finished", false, false,
         false},
        {"idle", AgentStatus::idle, "", 0, 1, true, "Paused", "Claude" + dot + "app", "Idle", false, false, true},
    };
    player->setEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentSession s = nowPlayingSession(c.name, c.status);
        s.attention = c.attention;
        player->update(s, c.index, c.count, c.controllable);
        const QVariantMap properties = playerProperties();
        EXPECT_EQ(properties.value("PlaybackStatus").toString(), c.playback);
        EXPECT_EQ(properties.value("CanGoNext").toBool(), c.canStep);
        EXPECT_EQ(properties.value("CanGoPrevious").toBool(), c.canStep);
        const QVariantMap metadata = metadataOf(properties);
        EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList{c.artist});
        EXPECT_EQ(metadata.value("xesam:album").toString(), c.album);
        EXPECT_EQ(properties.value("CanPlay").toBool(), c.canPlay);
        EXPECT_EQ(properties.value("CanPause").toBool(), c.canPause);
    }
}

// A session whose agent cannot be paused from here (a Codex session whose
// commands run in the shared daemon) offers no pause, and the desktop learns
// of each change at once.
TEST_F(NowPlayingOnBus, CanPauseIsPublishedAsItChanges)
{
    PropertiesSpy spy(*client, mprisService, mprisPath);
    player->setEnabled(true);
    (void)nameOwned(); // the spy's subscription is in place
    const AgentSession s = nowPlayingSession("s1", AgentStatus::working);
    const auto lastCanPause = [&] {
        runUntil([&] { return !spy.changes.empty(); });
        const std::optional<bool> value =
            spy.changes.empty() ? std::nullopt : std::optional(spy.changes.back().changed.value("CanPause").toBool());
        spy.changes.clear();
        return value;
    };
    player->update(s, 0, 1, false);
    EXPECT_EQ(lastCanPause(), false);
    EXPECT_FALSE(playerProperties().value("CanPause").toBool());
    EXPECT_TRUE(playerProperties().value("CanPlay").toBool()) << "GNOME lists only players that can play";
    player->update(s, 0, 1, true);
    EXPECT_EQ(lastCanPause(), true);
    EXPECT_TRUE(playerProperties().value("CanPause").toBool());
    player->update(s, 0, 1, false);
    EXPECT_EQ(lastCanPause(), false);
}

// The agent's process found by the next scan: the suffix goes with the next
// update, although nothing else about the session changed.
TEST_F(NowPlayingOnBus, TheSuffixGoesAsSoonAsTheSessionCanBePaused)
{
    player->setEnabled(true);
    const AgentSession s = nowPlayingSession("s1", AgentStatus::working);
    const QString album = "Editing main.cpp";
    player->update(s, 0, 1, false);
    EXPECT_EQ(metadataOf(playerProperties()).value("xesam:album").toString(),
              album + QStringLiteral(" \u00B7 can't be paused from here"));
    player->update(s, 0, 1, true);
    EXPECT_EQ(metadataOf(playerProperties()).value("xesam:album").toString(), album);
    player->update(s, 0, 1, false);
    EXPECT_NE(metadataOf(playerProperties()).value("xesam:album").toString(), album);
}

TEST_F(NowPlayingOnBus, TrackIdsAreObjectPathsMadeFromTheSessionId)
{
    const std::vector<std::pair<std::string, QString>> cases = {
        {"019a2b", "019a2b"},
        {"a-b/c d", "a_2db_2fc_20d"},
        {"x_y", "x_5fy"},
        {"\u00E9t\u00E9", "_c3_a9t_c3_a9"},
        {"", "_"},
    };
    player->setEnabled(true);
    for (const auto& [id, element] : cases) {
        SCOPED_TRACE(id);
        player->update(nowPlayingSession(id, AgentStatus::working), 0, 1, true);
        EXPECT_EQ(trackIdOf(playerProperties()), "/org/quorvalent/Quorvalent/session/" + element);
    }
}

// The position is the turn's time: running on while the session runs, fixed
// at its last update once done, and never below zero.
TEST_F(NowPlayingOnBus, ThePositionIsTheTurnsTime)
{
    struct Case {
        const char* name;
        AgentStatus status;
        double turnStartedAt;
        qlonglong atPublish, fiveSecondsLater;
    };
    const std::vector<Case> cases = {
        {"working", AgentStatus::working, nowPlayingStart - 30, 30'000'000, 35'000'000},
        {"waiting", AgentStatus::waiting, nowPlayingStart - 30, 30'000'000, 35'000'000},
        {"paused", AgentStatus::paused, nowPlayingStart - 30, 30'000'000, 30'000'000},
        {"done: up to its last update", AgentStatus::done, nowPlayingStart - 30, 25'000'000, 25'000'000},
        {"done, the turn begun after the end", AgentStatus::done, nowPlayingStart, 0, 0},
    };
    player->setEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(nowPlayingStart);
        AgentSession s = nowPlayingSession(c.name, c.status);
        s.turnStartedAt = c.turnStartedAt;
        player->update(s, 0, 1, true);
        EXPECT_EQ(playerProperties().value("Position").toLongLong(), c.atPublish);
        clock.advance(5);
        EXPECT_EQ(playerProperties().value("Position").toLongLong(), c.fiveSecondsLater);
    }
}

TEST_F(NowPlayingOnBus, PublishesAgainOnlyWhenTheItemChanges)
{
    PropertiesSpy spy(*client, mprisService, mprisPath);
    player->setEnabled(true);
    (void)nameOwned(); // the spy's subscription is in place
    const auto published = [&] {
        runUntil([] { return false; }, 100);
        const size_t n = spy.changes.size();
        spy.changes.clear();
        return n;
    };
    AgentSession s = nowPlayingSession("s1", AgentStatus::working);
    s.actionVerb = "Allow";
    s.actionObject = "make?";
    player->update(s, 0, 1, true);
    EXPECT_EQ(published(), 1u);

    clock.advance(10);
    player->update(s, 0, 1, true); // the time is no part of the item
    EXPECT_EQ(published(), 0u);

    s.status = AgentStatus::waiting; // the same action line
    s.attention = "Allow make?";
    player->update(s, 0, 1, true);
    EXPECT_EQ(published(), 0u);

    s.status = AgentStatus::paused;
    player->update(s, 0, 1, true);
    runUntil([&] { return !spy.changes.empty(); });
    ASSERT_EQ(spy.changes.size(), 1u);
    EXPECT_EQ(spy.changes[0].interface, mprisPlayer);
    EXPECT_EQ(spy.changes[0].changed.value("PlaybackStatus").toString(), "Paused");
    EXPECT_EQ(qdbus_cast<QVariantMap>(spy.changes[0].changed.value("Metadata")).value("xesam:album").toString(),
              "Paused");
    spy.changes.clear();

    // More sessions: next and previous become possible, and the position shows.
    player->update(s, 0, 3, true);
    runUntil([&] { return spy.changes.size() == 2; });
    ASSERT_EQ(spy.changes.size(), 2u);
    EXPECT_TRUE(spy.changes[0].changed.value("CanGoNext").toBool());
    EXPECT_TRUE(spy.changes[0].changed.value("CanGoPrevious").toBool());
    EXPECT_TRUE(spy.changes[1].changed.contains("Metadata"));
}

TEST_F(NowPlayingOnBus, WithoutASessionThePlayerStops)
{
    PropertiesSpy spy(*client, mprisService, mprisPath);
    player->setEnabled(true);
    player->update(nowPlayingSession("s1", AgentStatus::working), 0, 1, true);
    player->update(std::nullopt, 0, 0, false);
    QVariantMap properties = playerProperties();
    EXPECT_EQ(properties.value("PlaybackStatus").toString(), "Stopped");
    EXPECT_EQ(trackIdOf(properties), "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    EXPECT_FALSE(metadataOf(properties).contains("xesam:title"));
    EXPECT_FALSE(properties.value("CanPlay").toBool());
    EXPECT_FALSE(properties.value("CanPause").toBool());
    EXPECT_TRUE(properties.value("CanControl").toBool());
    runUntil([&] { return spy.changes.size() == 2; });
    player->update(std::nullopt, 0, 0, false);
    runUntil([] { return false; }, 100);
    EXPECT_EQ(spy.changes.size(), 2u);
}

TEST_F(NowPlayingOnBus, SwitchedOffTheNameIsGoneUntilSwitchedOnAgain)
{
    player->setEnabled(true);
    const AgentSession s = nowPlayingSession("s1", AgentStatus::working);
    player->update(s, 0, 1, true);
    player->setEnabled(false);
    EXPECT_FALSE(nameOwned());
    player->update(s, 0, 3, true); // ignored while off
    player->setEnabled(false);
    EXPECT_FALSE(nameOwned());

    player->setEnabled(true);
    ASSERT_TRUE(nameOwned());
    QVariantMap properties = playerProperties();
    EXPECT_EQ(properties.value("PlaybackStatus").toString(), "Stopped");
    EXPECT_EQ(trackIdOf(properties), "/org/mpris/MediaPlayer2/TrackList/NoTrack");
    EXPECT_FALSE(properties.value("CanGoNext").toBool());
    EXPECT_FALSE(properties.value("CanPlay").toBool());
    // The same session as before switching off is published again.
    player->update(s, 0, 1, true);
    properties = playerProperties();
    EXPECT_EQ(properties.value("PlaybackStatus").toString(), "Playing");
    EXPECT_EQ(metadataOf(properties).value("xesam:title").toString(), "Fix the build");
}

TEST_F(NowPlayingOnBus, TheAgentsPictureIsCopiedForTheDesktop)
{
    const std::string picture = "\x89PNG fake picture bytes";
    data.write("share/quorvalent/agent-tester.png", picture);
    player->setEnabled(true);
    AgentSession s = nowPlayingSession("s1", AgentStatus::working);
    s.agent = "Test-er";
    player->update(s, 0, 1, true);
    const QString url = metadataOf(playerProperties()).value("mpris:artUrl").toString();
    const std::string copy = home / ".quorvalent/cache/agent-tester.png";
    EXPECT_EQ(url, QUrl::fromLocalFile(QString::fromStdString(copy)).toString());
    EXPECT_EQ(home.read(".quorvalent/cache/agent-tester.png"), picture);

    s.agent = "Nobody";
    s.id = "s2";
    player->update(s, 0, 1, true);
    EXPECT_FALSE(metadataOf(playerProperties()).contains("mpris:artUrl"));
}

} // namespace
} // namespace qv::test
