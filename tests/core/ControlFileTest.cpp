#include "core/model/JsonFields.h"
#include "core/store/ControlFile.h"
#include "core/store/StateFolder.h"
#include "tests/support/FeedHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

using test::FeedHarness;
using test::session;

TEST(ControlDocument, WritesOnlyWhatIsKnown)
{
    ControlFile minimal;
    minimal.updatedAt = 12.5;
    minimal.raiseForPassword = false;
    const auto encoded = json::parse(encodeControlFile(minimal)).value();
    EXPECT_EQ(encoded.size(), 3u);
    EXPECT_EQ(encoded["paused"], json::Json::array());
    EXPECT_EQ(encoded["raiseForPassword"], false);

    ControlFile full = minimal;
    full.focus = "a";
    full.alive = std::vector<std::string>{};
    full.asking = std::map<std::string, std::string>{{"a", "Allow?"}};
    full.running = std::vector<std::string>{"r"};
    EXPECT_EQ(decodeControlFile(encodeControlFile(full)), full);
    EXPECT_EQ(json::parse(encodeControlFile(full))->at("alive"), json::Json::array());
}

TEST(ControlDocument, WhatDoesNotDecode)
{
    const char* bad[] = {
        R"({"updatedAt":1})",
        R"({"paused":[]})",
        R"({"paused":["a",1],"updatedAt":1})",
        R"({"paused":[],"updatedAt":"1"})",
        R"({"paused":[],"updatedAt":1,"raiseForPassword":"yes"})",
        R"({"paused":[],"updatedAt":1,"asking":{"a":2}})",
        R"({"paused":[],"updatedAt":1,"focus":3})",
        "[]",
        "",
    };
    for (const char* document : bad)
        EXPECT_FALSE(decodeControlFile(document)) << document;
    EXPECT_TRUE(decodeControlFile(R"({"paused":[],"updatedAt":1,"focus":null,"extra":{}})"));
}

TEST(ControlDocument, FreshnessWindow)
{
    const double now = 1000;
    const std::pair<double, bool> cases[] = {
        {now, true}, {now - 29.5, true}, {now - 30, false}, {now - 3600, false},
        {now + 5, true}, {now + 5.5, false}, {now + 86400, false}, // a clock far ahead does not stay fresh
    };
    for (const auto& [updatedAt, fresh] : cases) {
        ControlFile file;
        file.updatedAt = updatedAt;
        EXPECT_EQ(file.isFresh(now), fresh) << updatedAt - now;
    }
}

TEST(ControlPublishing, PausedAliveAndRunningAreSortedAndAbsentSetsLeftOut)
{
    FeedHarness h;
    h.feed().setPublishesControl(true);
    h.feed().setPausedIDs({"b", "a", "c"});
    h.feed().publish();
    auto written = json::parse(h.home().read(".quorvalent/control.json")).value();
    EXPECT_EQ(written["paused"], (json::Json{"a", "b", "c"}));
    EXPECT_FALSE(written.contains("alive"));
    EXPECT_FALSE(written.contains("focus"));
    EXPECT_FALSE(written.contains("asking"));

    h.feed().setAliveIDs(std::set<std::string>{});
    h.feed().publish();
    written = json::parse(h.home().read(".quorvalent/control.json")).value();
    EXPECT_EQ(written["alive"], json::Json::array());
    EXPECT_EQ(written["updatedAt"], h.clock().now());

    // A deleted state folder comes back at the next publication.
    std::filesystem::remove_all(Background::dir(h.homePath()));
    h.feed().publish();
    EXPECT_TRUE(fileStamp(h.home() / ".quorvalent/control.json"));

    FeedHarness silent;
    silent.feed().publish();
    EXPECT_FALSE(pathExists(Background::dir(silent.homePath())));
}

TEST(ControlFollowing, AFollowerTakesWhatThePublisherKnowsUntilTheFileGoesStale)
{
    FeedHarness publisher;
    FeedHarness follower({.home = publisher.homePath()});
    const double t = publisher.clock().now();
    const std::vector<AgentSession> sessions{session("a", AgentStatus::working, 1, t), session("b", AgentStatus::working, 2, t),
                                             session("c", AgentStatus::idle, 3, t)};
    publisher.reader(0).scanResult = sessions;
    follower.reader(0).scanResult = sessions;

    publisher.feed().setPublishesControl(true);
    publisher.feed().start();
    publisher.feed().setPausedIDs({"a"});
    publisher.feed().setAskingIDs({{"b", "Run make?"}});
    publisher.feed().setAliveIDs(std::set<std::string>{"a", "b", "c"});
    publisher.feed().setRunningIDs({"c"});
    publisher.feed().setRaiseForPassword(true);
    publisher.tickAfter(0); // b starts to wait here and takes the publisher's focus
    publisher.feed().focus("c");

    follower.feed().start();
    EXPECT_TRUE(follower.feed().controlFollow());
    EXPECT_EQ(follower.feed().focusedID(), "c");
    EXPECT_EQ(follower.feed().pausedIDs(), std::set<std::string>{"a"});
    EXPECT_EQ(follower.feed().askingIDs().at("b"), "Run make?");
    EXPECT_EQ(follower.feed().aliveIDs(), (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(follower.feed().runningIDs(), std::set<std::string>{"c"});
    EXPECT_TRUE(follower.feed().raiseForPassword());
    // The same overrides apply on both sides.
    EXPECT_EQ(follower.feed().sessions(), publisher.feed().sessions());

    // The focus of one version is adopted once: a step on the follower holds
    // until the next version arrives.
    follower.feed().step(1);
    const auto stepped = follower.feed().focusedID();
    EXPECT_NE(stepped, "c");
    follower.tickAfter(1);
    EXPECT_EQ(follower.feed().focusedID(), stepped);
    publisher.clock().advance(1);
    publisher.feed().publish();
    follower.tickAfter(0);
    EXPECT_EQ(follower.feed().focusedID(), "c");

    // The publisher stops; 30 s after its last write the follower is on its own.
    const double lastWrite = publisher.clock().now();
    follower.clock().set(lastWrite + 29.5);
    follower.tickAfter(0);
    EXPECT_TRUE(follower.feed().controlFollow());
    follower.clock().set(lastWrite + 30);
    follower.tickAfter(0);
    EXPECT_FALSE(follower.feed().controlFollow());
    EXPECT_TRUE(follower.feed().askingIDs().empty());
    EXPECT_FALSE(follower.feed().aliveIDs());
    EXPECT_TRUE(follower.feed().runningIDs().empty());
    EXPECT_EQ(follower.feed().pausedIDs(), std::set<std::string>{"a"}); // kept
    EXPECT_TRUE(follower.feed().raiseForPassword());                     // kept
}

TEST(ControlFollowing, MissingOptionalKeysAndBadDocuments)
{
    FeedHarness h;
    h.feed().setAliveIDs(std::set<std::string>{"x"});
    h.feed().setRaiseForPassword(true);
    const std::string now = std::to_string(h.clock().now());
    h.home().write(".quorvalent/control.json", R"({"paused":["p"],"updatedAt":)" + now + "}");
    h.feed().start();
    EXPECT_TRUE(h.feed().controlFollow());
    EXPECT_FALSE(h.feed().raiseForPassword());
    EXPECT_FALSE(h.feed().aliveIDs());

    h.home().write(".quorvalent/control.json", R"({"updatedAt":)" + now + "}");
    h.tickAfter(1);
    EXPECT_FALSE(h.feed().controlFollow());
    EXPECT_EQ(h.feed().pausedIDs(), std::set<std::string>{"p"});
}

TEST(ControlFollowing, DemoFeedsNeitherReadNorWrite)
{
    FeedHarness h({.demo = true});
    h.home().write(".quorvalent/control.json",
                   R"({"paused":["p"],"updatedAt":)" + std::to_string(h.clock().now()) + R"(,"focus":"p"})");
    h.feed().start();
    for (int i = 0; i < 5; ++i)
        h.tickAfter(1);
    EXPECT_FALSE(h.feed().controlFollow());
    EXPECT_TRUE(h.feed().pausedIDs().empty());
}

} // namespace
} // namespace qv
