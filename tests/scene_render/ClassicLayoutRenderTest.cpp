// The classic layout drawn for real: what the focused session's card says,
// which of its controls can be pressed, the waiting border, the empty pill,
// the stack raised for the password field and the lyrics' first line.
#include "scene/logic/SessionLines.h"
#include "scene/logic/StatusTint.h"
#include "tests/scene_render/SceneHarness.h"

#include <QColor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace qv::test {
namespace {

constexpr double sceneScale = 0.8; // the window is 800 points high

BackgroundFile blackWallpaper()
{
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::black;
    return appearance;
}

// The card's parts as the test looks at them.
struct Card {
    explicit Card(const SceneUnderTest& scene) : scene(scene) {}

    // The scene laid out at the window's size with the layout's first picture.
    [[nodiscard]] bool ready(const char* shown) const
    {
        return runUntil([&] {
            return scene.model()->property("sceneHeight").toDouble() == 800 && scene.shows(shown) &&
                   scene.layer("classicStack")->height() > 0;
        });
    }
    [[nodiscard]] QQuickItem* item(const char* name) const { return scene.layer(name); }
    [[nodiscard]] QString text(const char* name) const { return item(name)->property("text").toString(); }
    [[nodiscard]] bool shown(const char* name) const { return scene.shows(name); }
    [[nodiscard]] QString symbol(const char* button) const { return item(button)->property("symbol").toString(); }
    [[nodiscard]] bool pressable(const char* button) const
    {
        const QQuickItem* b = item(button);
        return b && b->isVisible() && b->isEnabled();
    }

    const SceneUnderTest& scene;
};

std::string focusedId(const SceneUnderTest& scene)
{
    const auto focused = scene.feed->focused();
    return focused ? focused->id : std::string();
}

double sceneNow(const SceneUnderTest& scene)
{
    return scene.model()->property("now").toDouble();
}

// The demo feed ticked until its focused session waits for approval.
bool tickUntilWaiting(SceneUnderTest& scene, bool waiting, int limit = 200)
{
    for (int i = 0; i < limit; ++i) {
        const auto focused = scene.feed->focused();
        if (focused && (focused->status == AgentStatus::waiting) == waiting)
            return true;
        scene.feed->tick();
    }
    return false;
}

TEST(ClassicLayoutRender, TheCardShowsTheFocusedSession)
{
    SceneUnderTest scene(blackWallpaper());
    const Card card(scene);
    ASSERT_TRUE(card.ready("playerCard"));
    const auto focused = scene.feed->focused();
    ASSERT_TRUE(focused);
    ASSERT_TRUE(runUntil([&] { return card.text("title") == QString::fromStdString(focused->title); }));

    EXPECT_EQ(card.text("agent").toStdString(), focused->agent);
    EXPECT_TRUE(card.shown("agentPicture"));
    EXPECT_TRUE(card.item("agentPicture")->property("loaded").toBool());
    EXPECT_DOUBLE_EQ(card.item("agentPicture")->width(), 26 * sceneScale);
    EXPECT_EQ(card.text("actionLine").toStdString(), actionLine(*focused, sceneNow(scene)));
    EXPECT_FALSE(card.shown("emptyPill"));
    EXPECT_EQ(card.shown("lyricsPanel"), !focused->stream.empty());

    // Four demo sessions: every transport button can be pressed.
    EXPECT_TRUE(card.pressable("previousButton"));
    EXPECT_TRUE(card.pressable("nextButton"));
    EXPECT_TRUE(card.pressable("toggleButton"));
    EXPECT_FALSE(card.shown("checkmark"));
    EXPECT_EQ(card.symbol("toggleButton"), "pause.fill");
    EXPECT_EQ(card.symbol("previousButton"), "backward.fill");
    EXPECT_EQ(card.symbol("nextButton"), "forward.fill");
    EXPECT_EQ(card.text("counter").toStdString(), fmt::format("{}/4", scene.feed->focusedIndex() + 1));
    EXPECT_TRUE(card.text("footer").startsWith("Live \u00b7 ")) << card.text("footer").toStdString();
    EXPECT_DOUBLE_EQ(card.item("playerCard")->width(), 450 * sceneScale);
}

TEST(ClassicLayoutRender, APausedSessionOffersPlay)
{
    SceneUnderTest scene(blackWallpaper());
    const Card card(scene);
    ASSERT_TRUE(card.ready("playerCard"));
    const std::string id = focusedId(scene);
    scene.feed->setPausedIDs({id});
    scene.feed->tick(); // the next tick shows the pause
    ASSERT_TRUE(runUntil([&] { return card.symbol("toggleButton") == "play.fill"; }));
    EXPECT_EQ(focusedId(scene), id);
    EXPECT_EQ(card.text("actionLine"), "Paused");
    EXPECT_TRUE(card.pressable("toggleButton"));
    // Nothing on the card moves between its seconds.
    const QObject* frames = scene.root()->findChild<QObject*>("frameClock");
    EXPECT_TRUE(runUntil([&] { return !frames->property("running").toBool(); }));
}

// The border breathes from faint to bright, and each waiting period starts
// its own breath from the faint end.
TEST(ClassicLayoutRender, AWaitingSessionBreathesAnewEveryTime)
{
    SceneUnderTest scene(blackWallpaper());
    const Card card(scene);
    ASSERT_TRUE(card.ready("playerCard"));
    EXPECT_FALSE(card.shown("waitingBorder"));
    const QQuickItem* line = card.item("waitingLine");
    ASSERT_TRUE(line);

    for (int period = 1; period <= 2; ++period) {
        SCOPED_TRACE(period);
        // The scene's second has caught up with the clock, so the period starts now.
        ASSERT_TRUE(runUntil([&] { return sceneNow(scene) == scene.clock.now(); }));
        ASSERT_TRUE(tickUntilWaiting(scene, true));
        ASSERT_TRUE(runUntil([&] { return card.shown("waitingBorder"); }));
        const auto focused = scene.feed->focused();
        EXPECT_EQ(card.text("actionLine").toStdString(), focused->attention);
        const QColor amber = card.item("actionLine")->property("color").value<QColor>();
        EXPECT_NEAR(amber.greenF(), StatusTint::amber.green, 0.01);
        EXPECT_TRUE(card.pressable("toggleButton"));
        EXPECT_EQ(card.symbol("toggleButton"), "pause.fill");
        EXPECT_NEAR(line->opacity(), 0.25, 0.01) << "faint as the period starts";

        scene.clock.advance(1.4);
        EXPECT_TRUE(runUntil([&] { return std::abs(line->opacity() - 0.9) < 0.01; })) << line->opacity();

        ASSERT_TRUE(tickUntilWaiting(scene, false));
        EXPECT_TRUE(runUntil([&] { return !card.shown("waitingBorder"); }));
    }
}

TEST(ClassicLayoutRender, NoSessionShowsTheEmptyPill)
{
    SceneSetup setup{blackWallpaper()};
    setup.demo = false;
    SceneUnderTest scene(setup);
    const Card card(scene);
    ASSERT_TRUE(card.ready("emptyPill"));
    EXPECT_FALSE(card.shown("playerCard"));
    EXPECT_FALSE(card.shown("lyricsPanel"));
    EXPECT_EQ(card.text("emptyText"), "No agents running");
    EXPECT_TRUE(card.shown("footer"));
    EXPECT_EQ(card.text("footer"), "");
    // At s 0.8: 20 s of padding on each side and 15 s text.
    const QQuickItem* pill = card.item("emptyPill");
    const QQuickItem* text = card.item("emptyText");
    EXPECT_DOUBLE_EQ(text->property("pixelSize").toDouble(), 15 * sceneScale);
    EXPECT_GT(pill->width(), text->width() + 2 * 20 * sceneScale);
}

TEST(ClassicLayoutRender, ThePasswordRoomRaisesTheStack)
{
    SceneUnderTest scene(blackWallpaper());
    const Card card(scene);
    ASSERT_TRUE(card.ready("lyricsPanel"));
    EXPECT_DOUBLE_EQ(card.item("lyricsPanel")->height(), 270 * sceneScale);
    scene.feed->setRaiseForPassword(true);
    ASSERT_TRUE(runUntil([&] { return !card.shown("footer"); }));
    EXPECT_DOUBLE_EQ(card.item("lyricsPanel")->height(), 225 * sceneScale);
    const QQuickItem* stack = card.item("classicStack");
    EXPECT_NEAR(stack->y(), 0.25 * 800 + (0.46 * 800 - stack->height()) / 2, 0.5);
}

// A live session with the longest title, no usage, no stream and no todos,
// alone in the feed.
std::string lonelySession(double now)
{
    return fmt::format(R"({{"sessions": {{"s1": {{
        "id": "s1", "agent": "Claude", "title": "{}", "status": "working",
        "startedAt": {}, "turnStartedAt": {}, "updatedAt": {}}}}}}})",
                       std::string(59, 'W') + "\u2026", now - 600, now - 247, now);
}

// The live feed over a home whose hook state file holds that session.
SceneSetup withLonelySession()
{
    SceneSetup setup{blackWallpaper()};
    setup.demo = false;
    setup.stateFile = lonelySession(1'700'000'000.0);
    return setup;
}

TEST(ClassicLayoutRender, TheLongestTitleOnOneLineAndAnUnmeasuredSession)
{
    SceneUnderTest scene(withLonelySession());
    const Card card(scene);
    ASSERT_TRUE(card.ready("playerCard"));
    const QQuickItem* title = card.item("title");
    EXPECT_TRUE(title->property("truncated").toBool());
    EXPECT_EQ(title->property("lineCount").toInt(), 1);
    EXPECT_TRUE(title->property("shownText").toString().endsWith(QChar(0x2026)));
    EXPECT_LE(title->width(), (450 - 2 * 26) * sceneScale);

    EXPECT_FALSE(card.shown("contextText")) << "no usage, no context pill";
    EXPECT_FALSE(card.shown("lyricsPanel"));
    EXPECT_NEAR(card.item("streamIndicator")->property("color").value<QColor>().alphaF(), 0.35, 0.01);
    EXPECT_FALSE(card.shown("previousButton"));
    EXPECT_FALSE(card.shown("nextButton"));
    EXPECT_TRUE(card.pressable("toggleButton"));
    EXPECT_EQ(card.text("counter"), "");
    EXPECT_EQ(card.text("elapsed"), "4:07");
    EXPECT_EQ(card.text("progressLabel"), "live");
    EXPECT_EQ(card.item("progressBar")->property("fill").toString(), "shimmer");
}

// The band moves with the clock while the card is on screen, and nothing is
// stepped once the scene is hidden.
TEST(ClassicLayoutRender, TheShimmerStepsOnlyWhileShown)
{
    SceneUnderTest scene(withLonelySession());
    const Card card(scene);
    ASSERT_TRUE(card.ready("playerCard"));
    const QObject* frames = scene.root()->findChild<QObject*>("frameClock");
    ASSERT_TRUE(frames);
    EXPECT_TRUE(frames->property("running").toBool());
    scene.clock.advance(0.5);
    EXPECT_TRUE(runUntil([&] { return card.item("progressBar")->property("date").toDouble() == scene.clock.now(); }));

    scene.view.hide();
    EXPECT_TRUE(runUntil([&] { return !frames->property("running").toBool(); }));
    scene.clock.advance(0.5);
    runUntil([] { return false; }, 200);
    EXPECT_NE(card.item("progressBar")->property("date").toDouble(), scene.clock.now());
}

// Over a playing video the band steps as each of the video's frames comes,
// at most 30 times a second, and its timer still moves it when frames stop.
TEST(ClassicLayoutRender, TheShimmerRidesTheFramesOfAPlayingVideo)
{
    SceneUnderTest scene(withLonelySession());
    const Card card(scene);
    ASSERT_TRUE(card.ready("playerCard"));
    QObject* frames = scene.root()->findChild<QObject*>("frameClock");
    ASSERT_TRUE(frames);
    EXPECT_FALSE(frames->property("ridesFrames").toBool());
    const auto bandDate = [&] { return card.item("progressBar")->property("date").toDouble(); };
    const auto videoFrame = [&] { QMetaObject::invokeMethod(scene.root(), "videoFrame"); };
    ASSERT_TRUE(runUntil([&] { return bandDate() == scene.clock.now(); }));

    // Not riding: a video frame does not step the clock.
    scene.clock.advance(0.5);
    videoFrame();
    EXPECT_NE(frames->property("date").toDouble(), scene.clock.now());

    frames->setProperty("ridesFrames", true);
    scene.clock.advance(0.5);
    videoFrame();
    EXPECT_EQ(frames->property("date").toDouble(), scene.clock.now());
    const double stepped = scene.clock.now();
    scene.clock.advance(0.01);
    videoFrame();
    EXPECT_EQ(frames->property("date").toDouble(), stepped);

    scene.clock.advance(0.5);
    EXPECT_TRUE(runUntil([&] { return bandDate() == scene.clock.now(); }));
}

TEST(ClassicLayoutRender, TheButtonsStepTheFocusAndToggle)
{
    SceneUnderTest scene(blackWallpaper());
    const Card card(scene);
    ASSERT_TRUE(card.ready("nextButton"));
    const auto click = [&](const char* name) {
        const QQuickItem* button = card.item(name);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, centre.toPoint());
    };

    const int64_t before = scene.feed->focusedIndex();
    click("nextButton");
    EXPECT_EQ(scene.feed->focusedIndex(), (before + 1) % 4);
    ASSERT_TRUE(runUntil([&] {
        return card.text("title").toStdString() == scene.feed->focused()->title;
    }));

    QSignalSpy toggled(scene.root(), SIGNAL(toggle(QString)));
    click("toggleButton");
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled.at(0).at(0).toString().toStdString(), focusedId(scene));
}

TEST(ClassicLayoutRender, TheLyricsStartAtTheNewestReplyAndReadOn)
{
    const double now = 1'700'000'000.0;
    SceneSetup setup{blackWallpaper()};
    setup.demo = false;
    setup.stateFile = fmt::format(R"({{"sessions": {{"s1": {{
        "id": "s1", "agent": "Claude", "title": "Lyrics", "status": "working", "updatedAt": {0},
        "stream": [{{"text": "Older reply.", "at": {1}, "index": 0}},
                   {{"text": "Short.", "at": {2}, "index": 0}},
                   {{"text": "Then the rest.", "at": {2}, "index": 1}}]}}}}}})",
                                  now, now - 50, now - 25);
    SceneUnderTest scene(setup);
    const Card card(scene);
    ASSERT_TRUE(card.ready("lyricsPanel"));
    QQuickItem* lyrics = card.item("lyricsView");
    ASSERT_TRUE(runUntil([&] { return lyrics->property("currentText").toString() == "Short."; }));
    EXPECT_EQ(lyrics->property("cursor").toString(), QString::fromStdString(StreamLine{"", now - 25, 0}.id()));

    // "Short." stays 6 × 0.045 + 1.4 s before the panel moves on.
    scene.clock.advance(1.6);
    QMetaObject::invokeMethod(lyrics, "advanceNow");
    EXPECT_EQ(lyrics->property("currentText").toString(), "Short.");
    scene.clock.advance(0.3);
    QMetaObject::invokeMethod(lyrics, "advanceNow");
    EXPECT_EQ(lyrics->property("currentText").toString(), "Then the rest.");
}

} // namespace
} // namespace qv::test
