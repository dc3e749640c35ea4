// The side layouts' Qt models over a feed of the test's own, and the agent
// pictures among the scene's resources; no window needed.
#include "core/feed/AgentFeed.h"
#include "core/store/AppearanceFile.h"
#include "scene/qt/models/PlayerColumnModel.h"
#include "scene/qt/models/QueueListModel.h"
#include "scene/qt/models/SaverSceneModel.h"
#include "scene/qt/models/SceneFeed.h"
#include "scene/qt/models/SideLayoutModel.h"
#include "scene/qt/pictures/AgentPictures.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/support/FeedHarness.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>


namespace qv::test {
namespace {

class AgentPicturesTest : public testing::TestWithParam<const char*> {};

// Every agent has a square picture rendered from its drawing.
TEST_P(AgentPicturesTest, RenderedAmongTheSceneResources)
{
    application();
    const std::string name = std::string("agent-") + GetParam() + ".png";
    const auto url = AgentPictures::find(AgentPictures::folders(), name);
    ASSERT_TRUE(url) << name;
    EXPECT_EQ(*url, "qrc:/qt/qml/Quorvalent/Scene/resources/" + name);
    const QImage image(QStringLiteral(":/qt/qml/Quorvalent/Scene/resources/") + QString::fromStdString(name));
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), image.height());
    EXPECT_GE(image.width(), 128);
}

INSTANTIATE_TEST_SUITE_P(Agents, AgentPicturesTest, testing::Values("claude", "codex", "opencode"));

TEST(AgentPicturesLookup, AgentNamesFindTheirPictures)
{
    application();
    EXPECT_EQ(AgentPictures::url("Claude"), "qrc:/qt/qml/Quorvalent/Scene/resources/agent-claude.png");
    EXPECT_EQ(AgentPictures::url("Open Code"), "qrc:/qt/qml/Quorvalent/Scene/resources/agent-opencode.png");
    EXPECT_EQ(AgentPictures::url("Gemini"), "");
}

// The first place that has the file answers: an unreadable picture there is
// no picture, even when a later place has a good one.
TEST(AgentPicturesLookup, FirstPlaceWithTheFileAnswers)
{
    application();
    TempDir broken;
    broken.write("agent-claude.png", "not a picture");
    TempDir good;
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(good / "agent-claude.png")));
    const QString brokenFolder = QString::fromStdString(broken.path()) + "/";
    const QString goodFolder = QString::fromStdString(good.path()) + "/";
    EXPECT_EQ(AgentPictures::find({brokenFolder, goodFolder}, "agent-claude.png"), std::nullopt);
    EXPECT_EQ(AgentPictures::find({goodFolder, brokenFolder}, "agent-claude.png"),
              "file://" + (good / "agent-claude.png"));
    EXPECT_EQ(AgentPictures::find({goodFolder}, "agent-codex.png"), std::nullopt);
}

// A live feed of the test's own with three working sessions, the first
// focused, shown in the queue layout.
class SideModelsTest : public testing::Test {
protected:
    SideModelsTest()
    {
        application();
        BackgroundFile appearance;
        appearance.mode = BackgroundFile::Mode::black;
        appearance.layout = SaverLayout::queue;
        Background::write(harness.homePath(), appearance);
        const double now = harness.clock().now();
        for (const char* id : {"a", "b", "c"}) {
            AgentSession s = session(id, AgentStatus::working, now - 60, now);
            s.project = std::string("project-") + id;
            s.title = std::string("Title ") + id;
            harness.reader(0).scanResult.push_back(s);
        }
        harness.reader(0).scanResult[1].agent = "Codex";
        harness.feed().start();
        sceneFeed = std::make_unique<SceneFeed>(harness.feed(), harness.clock());
        scene.setFeed(sceneFeed.get());
        scene.setSceneWidth(1000);
        scene.setSceneHeight(600);
        column.setScene(&scene);
        queue.setScene(&scene);
        side.setScene(&scene);
    }

    FeedHarness harness;
    std::unique_ptr<SceneFeed> sceneFeed;
    SaverSceneModel scene;
    PlayerColumnModel column;
    QueueListModel queue;
    SideLayoutModel side;
};

TEST_F(SideModelsTest, ColumnQueueAndFrameOfTheFocusedSession)
{
    ASSERT_EQ(scene.layout(), "queue");
    const std::string focused = *harness.feed().focusedID();
    EXPECT_EQ(column.sessionId().toStdString(), focused);
    EXPECT_TRUE(column.showsSkipButtons());
    EXPECT_EQ(column.counterText(), QString("%1/3").arg(harness.feed().focusedIndex() + 1));
    EXPECT_EQ(column.fill(), "shimmer");
    EXPECT_EQ(column.centre(), "toggle");

    EXPECT_EQ(queue.header(), "Playing Next");
    EXPECT_EQ(queue.subtitle(), "3 agents");
    ASSERT_EQ(queue.rowCount(), 2);
    for (const QueueListModel::Row& row : queue.rows()) {
        EXPECT_TRUE(row.hasArt);
        EXPECT_NE(row.id.toStdString(), focused);
        EXPECT_EQ(row.picture.isEmpty(), false) << "every test agent has a picture";
    }
    EXPECT_EQ(queue.data(queue.index(1), QueueListModel::DividerRole).toBool(), true);

    EXPECT_TRUE(side.shown());
    EXPECT_EQ(side.content(), "queue");
    EXPECT_DOUBLE_EQ(side.playerX(), 60);
    EXPECT_DOUBLE_EQ(side.playerWidth(), 360);
    EXPECT_DOUBLE_EQ(side.playerBottom(), 600 - scene.bottomInset());
    EXPECT_EQ(side.trailingFrame(), QRectF(545, scene.topInset(), 400, 600 - scene.topInset() - scene.bottomInset()));
}

TEST_F(SideModelsTest, TransportStepsTheFeedsFocus)
{
    const std::string first = *harness.feed().focusedID();
    column.next();
    EXPECT_NE(*harness.feed().focusedID(), first);
    EXPECT_EQ(column.sessionId().toStdString(), *harness.feed().focusedID());
    column.previous();
    EXPECT_EQ(*harness.feed().focusedID(), first);

    QSignalSpy toggles(&column, &PlayerColumnModel::toggleRequested);
    column.toggle();
    ASSERT_EQ(toggles.count(), 1);
    EXPECT_EQ(toggles.at(0).at(0).toString().toStdString(), first);
}

TEST_F(SideModelsTest, PillHandsItsLayoutOnlyWithALayoutChoice)
{
    QSignalSpy chosen(&side, &SideLayoutModel::layoutChosen);
    side.choose(0);
    EXPECT_EQ(chosen.count(), 0);
    for (const QVariant& item : side.pillItems())
        EXPECT_FALSE(item.toMap().value("enabled").toBool());

    side.setLayoutChoice(true);
    side.choose(0);
    side.choose(1); // the layout already shown is handed over as well
    side.choose(2);
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "lyrics");
    EXPECT_EQ(chosen.at(1).at(0).toString(), "queue");
    const QVariantList items = side.pillItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0].toMap().value("current").toBool());
    EXPECT_TRUE(items[1].toMap().value("current").toBool());
    EXPECT_TRUE(items[1].toMap().value("enabled").toBool());
}

// The frame stands in the scene before the cards' drift, which the copies
// behind the subject add as it moves.
TEST_F(SideModelsTest, TitleFrameReachesTheSceneInItsCoordinates)
{
    side.reportTitle(QRectF(0, 0, 360, 72), 300);
    const double columnTop = 600 - scene.bottomInset() - 300;
    EXPECT_EQ(scene.titleFrame(), QRectF(60, columnTop, 360, 72));
}

// A second of the feed that changed nothing is no news to the scene's
// views, which take the time from the scene's own second; a change of what
// they show still reaches them at once.
TEST_F(SideModelsTest, AnUnchangedSecondOfTheFeedIsNoNewsToTheViews)
{
    QSignalSpy feedChanges(sceneFeed.get(), &SceneFeed::changed);
    for (int second = 0; second < 6; ++second)
        harness.tickAfter(1);
    EXPECT_EQ(feedChanges.count(), 0);

    harness.feed().step(1);
    EXPECT_EQ(feedChanges.count(), 1);
    EXPECT_EQ(column.sessionId().toStdString(), *harness.feed().focusedID());

    std::vector<AgentSession> retitled = harness.reader(0).scanResult;
    retitled[2].title = "Another title";
    harness.reader(0).scanResult = retitled;
    harness.reader(0).currentResult = retitled;
    harness.tickAfter(1);
    EXPECT_EQ(feedChanges.count(), 2);
}

// A working session's column at rest changes only its elapsed time from one
// second to the next: that alone is told.
TEST_F(SideModelsTest, EachSecondTellsTheColumnsElapsedTimeAlone)
{
    QSignalSpy changes(&column, &PlayerColumnModel::changed);
    QSignalSpy elapsed(&column, &PlayerColumnModel::elapsedTextChanged);
    const QString before = column.elapsedText();
    harness.clock().advance(1);
    scene.setOnScreen(true); // takes the scene's second as it comes on screen
    EXPECT_NE(column.elapsedText(), before);
    EXPECT_EQ(elapsed.count(), 1);
    EXPECT_EQ(changes.count(), 0);

    harness.feed().step(1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(column.sessionId().toStdString(), *harness.feed().focusedID());
}

TEST_F(SideModelsTest, NothingShownInTheClassicLayout)
{
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::black;
    appearance.layout = SaverLayout::classic;
    Background::write(harness.homePath(), appearance);
    harness.feed().refreshAppearance();
    ASSERT_EQ(scene.layout(), "classic");
    EXPECT_FALSE(side.shown());
    EXPECT_FALSE(column.shown());
    EXPECT_EQ(queue.rowCount(), 0);
}

} // namespace
} // namespace qv::test
