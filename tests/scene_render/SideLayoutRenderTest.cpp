// The side layouts drawn for real: the player column's title where the scene
// can find it, the queue's rows in the rotation's order, and the layout pill
// handing the chosen layout to the scene's host.
#include "tests/scene_render/SceneHarness.h"
#include "tests/support/QuickItems.h"

#include <QPointF>
#include <QRectF>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qv::test {
namespace {

BackgroundFile sideAppearance(SaverLayout layout)
{
    BackgroundFile appearance;
    appearance.layout = layout;
    appearance.mode = BackgroundFile::Mode::black;
    return appearance;
}

// The drawn items named `name`: the repeaters' rows and pill items are the
// scene's items but no QObject's children.
std::vector<QQuickItem*> drawn(const SceneUnderTest& scene, const char* name)
{
    return itemsNamed(scene.root(), QString::fromLatin1(name));
}

bool sideReady(const SceneUnderTest& scene)
{
    return runUntil([&] {
        const QQuickItem* title = scene.layer("sideTitle");
        return scene.model()->property("sceneHeight").toDouble() == 800 && scene.shows("playerColumn") && title &&
               !title->property("text").toString().isEmpty();
    });
}

// The visible items named `name`, top to bottom, by their texts.
std::vector<std::string> textsTopToBottom(const SceneUnderTest& scene, const char* name)
{
    std::vector<const QQuickItem*> items;
    for (const QQuickItem* item : drawn(scene, name))
        if (item->isVisible())
            items.push_back(item);
    std::sort(items.begin(), items.end(), [&](const QQuickItem* a, const QQuickItem* b) {
        return a->mapToItem(scene.root(), QPointF()).y() < b->mapToItem(scene.root(), QPointF()).y();
    });
    std::vector<std::string> texts;
    for (const QQuickItem* item : items)
        texts.push_back(item->property("text").toString().toStdString());
    return texts;
}

// The sessions after the focused one, wrapping round.
std::vector<std::string> upNextTitles(const AgentFeed& feed)
{
    const auto& sessions = feed.sessions();
    const auto focused = feed.focused();
    std::vector<std::string> titles;
    const auto at = std::find_if(sessions.begin(), sessions.end(),
                                 [&](const AgentSession& s) { return s.id == focused->id; });
    for (auto it = std::next(at); it != sessions.end(); ++it)
        titles.push_back(it->title);
    for (auto it = sessions.begin(); it != at; ++it)
        titles.push_back(it->title);
    return titles;
}

QPointF centreInWindow(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

TEST(SideLayoutRender, TheQueueListsTheOthersAfterTheFocusedTitle)
{
    SceneUnderTest scene(sideAppearance(SaverLayout::queue));
    ASSERT_TRUE(sideReady(scene));
    const auto focused = scene.feed->focused();
    ASSERT_TRUE(focused);
    EXPECT_EQ(scene.layer("sideTitle")->property("text").toString().toStdString(), focused->title);

    const std::vector<std::string> expected = upNextTitles(*scene.feed);
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(runUntil([&] { return textsTopToBottom(scene, "queueRowTitle").size() == expected.size(); }));
    EXPECT_EQ(textsTopToBottom(scene, "queueRowTitle"), expected);
    EXPECT_EQ(scene.layer("queueHeader")->property("text").toString(), "Playing Next");
    EXPECT_FALSE(scene.shows("nothingElse"));
    EXPECT_FALSE(scene.shows("sideLyrics"));

    // The title's frame reaches the scene, as wide as the title is drawn.
    ASSERT_TRUE(runUntil([&] { return !scene.model()->property("titleFrame").toRectF().isEmpty(); }));
    const QQuickItem* title = scene.layer("sideTitle");
    const QRectF frame = scene.model()->property("titleFrame").toRectF();
    EXPECT_DOUBLE_EQ(frame.width(), title->width());
    EXPECT_NEAR(frame.y(), title->mapToItem(scene.root(), QPointF()).y(), 1.0);
}

// A tap on the pill hands its layout on, also the one already shown; a scene
// whose host takes no layout choices hands on nothing.
TEST(SideLayoutRender, ThePillHandsOnTheChosenLayout)
{
    struct Case {
        bool layoutChoice;
        const char* item;
        QStringList chosen;
    };
    const Case cases[] = {
        {true, "pillItem_lyrics", {"lyrics"}},
        {true, "pillItem_queue", {"queue"}},
        {false, "pillItem_lyrics", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        SCOPED_TRACE(c.layoutChoice);
        SceneUnderTest scene(sideAppearance(SaverLayout::queue));
        scene.root()->setProperty("layoutChoice", c.layoutChoice);
        ASSERT_TRUE(sideReady(scene));
        QSignalSpy chosen(scene.root(), SIGNAL(layoutChosen(QString)));
        const std::vector<QQuickItem*> items = drawn(scene, c.item);
        ASSERT_EQ(items.size(), 1U);
        const QQuickItem* item = items.front();
        ASSERT_TRUE(item->isVisible());
        ASSERT_TRUE(runUntil([&] { return item->isEnabled() == c.layoutChoice; }));
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, centreInWindow(item).toPoint());
        runUntil([&] { return chosen.count() > 0; }, c.chosen.isEmpty() ? 300 : 5000);
        QStringList got;
        for (const QList<QVariant>& call : chosen)
            got.append(call.at(0).toString());
        EXPECT_EQ(got, c.chosen);
    }
}

} // namespace
} // namespace qv::test
