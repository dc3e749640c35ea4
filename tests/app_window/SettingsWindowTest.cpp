// The settings window on an X server of the test's own: made once, hidden on
// close and brought back with its page and frame, its frame kept for the next
// launch when it still fits a screen, and the live preview card with its
// status line, Live/Demo choice and full-size preview.
#include "app/model/UserDefaults.h"
#include "app/model/WindowFrame.h"
#include "tests/app_window/SettingsHarness.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

void press(QWindow* window, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(window, &up);
    QCoreApplication::processEvents();
}

QString text(QQuickItem* item)
{
    return item ? item->property("text").toString() : QStringLiteral("<no item>");
}

TEST(SettingsWindow, OpensCentredAtItsSizeOnTheAppearancePage)
{
    SettingsHarness h;
    ASSERT_TRUE(h.show());
    QQuickWindow* window = h.window();
    EXPECT_EQ(window->title(), "Quorvalent");
    EXPECT_EQ(window->size(), QSize(780, 860));
    EXPECT_EQ(window->minimumSize(), QSize(620, 560));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 1);
    EXPECT_EQ(h.settings->page(), "appearance");
    EXPECT_EQ(h.item("pagePicker")->property("currentIndex").toInt(), 0);
}

TEST(SettingsWindow, ThePageSwitchShowsTheOtherPage)
{
    SettingsHarness h;
    ASSERT_TRUE(h.show());
    QQuickItem* page = h.item("page");
    ASSERT_TRUE(page);
    const QObject* appearance = page->property("item").value<QObject*>();
    ASSERT_TRUE(appearance);
    EXPECT_TRUE(QString(appearance->metaObject()->className()).startsWith("AppearancePage"));

    h.chooseSegment("pagePicker", "Behavior");
    EXPECT_EQ(h.settings->page(), "behavior");
    const QObject* behavior = page->property("item").value<QObject*>();
    ASSERT_TRUE(behavior);
    EXPECT_TRUE(QString(behavior->metaObject()->className()).startsWith("BehaviorPage"));
    EXPECT_EQ(h.item("pagePicker")->property("currentIndex").toInt(), 1);
}

TEST(SettingsWindow, CloseHidesAndShowBringsTheSameWindowWithItsPageAndFrame)
{
    SettingsHarness h;
    ASSERT_TRUE(h.show());
    QQuickWindow* window = h.window();
    h.chooseSegment("pagePicker", "Behavior");
    h.chooseSegment("livePicker", "Live");
    window->setGeometry(QRect(100, 60, 700, 640));
    EXPECT_TRUE(runUntil([&] {
        return WindowFrame::saved(*h.app.defaults, "QuorvalentMain") == QRect(100, 60, 700, 640);
    })) << "the frame is saved once it settles";

    press(window, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(runUntil([&] { return !window->isVisible(); }));

    ASSERT_TRUE(h.show());
    EXPECT_EQ(h.window(), window);
    EXPECT_EQ(window->geometry(), QRect(100, 60, 700, 640));
    EXPECT_EQ(h.settings->page(), "behavior");
    EXPECT_FALSE(h.settings->showsDemo());
}

TEST(SettingsWindow, OnlyPlainControlKeysAreTheWindows)
{
    SettingsHarness h;
    ASSERT_TRUE(h.show());
    QQuickWindow* window = h.window();
    press(window, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    press(window, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    press(window, Qt::Key_W, Qt::NoModifier, "w");
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    press(window, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(runUntil([&] { return window->visibility() == QWindow::Minimized || !window->isExposed(); }));
}

TEST(SettingsWindow, TheSavedFrameIsRestoredAtTheNextLaunchWhenItFits)
{
    struct Case {
        const char* name;
        QRect saved;
        bool restored;
    };
    for (const Case& c : {Case{"fits", QRect(40, 30, 800, 700), true},
                          Case{"off the screen", QRect(1400, 30, 800, 700), false},
                          Case{"taller than the screen", QRect(0, 0, 800, 1200), false}}) {
        SCOPED_TRACE(c.name);
        SettingsHarness h;
        WindowFrame::save(*h.app.defaults, "QuorvalentMain", c.saved);
        ASSERT_TRUE(h.show());
        if (c.restored) {
            EXPECT_EQ(h.window()->geometry(), c.saved);
        } else {
            EXPECT_EQ(h.window()->size(), QSize(780, 860));
            EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(h.window()->geometry()));
        }
    }
}

TEST(SettingsWindow, TheCardFollowsTheLiveFeedUntilTheUserChooses)
{
    SettingsHarness h;
    ASSERT_TRUE(h.show());
    EXPECT_TRUE(h.settings->showsDemo());
    EXPECT_TRUE(h.settings->feed()->isDemo());
    EXPECT_EQ(text(h.item("statusText")), "Demo agents · nothing is running right now");
    EXPECT_EQ(h.item("livePicker")->property("currentIndex").toInt(), 1);
    EXPECT_TRUE(runUntil([&] { return h.settings->demoFeed().feed().isStarted(); }))
        << "the card's scene runs the demo feed it shows";

    AgentSession waiting = workingSession("a", h.app.clock.now());
    waiting.status = AgentStatus::waiting;
    h.app.report({workingSession("b", h.app.clock.now()), waiting});
    ASSERT_TRUE(runUntil([&] { return !h.settings->showsDemo(); }));
    h.settle();
    EXPECT_FALSE(h.settings->feed()->isDemo());
    EXPECT_EQ(text(h.item("statusText")), "2 agents, live · 1 needs you");
    EXPECT_TRUE(runUntil([&] { return !h.settings->demoFeed().feed().isStarted(); }))
        << "the demo scene left the card";

    h.chooseSegment("livePicker", "Demo");
    EXPECT_TRUE(h.settings->showsDemo());
    EXPECT_EQ(text(h.item("statusText")), "Demo agents");
    EXPECT_TRUE(runUntil([&] { return h.settings->demoFeed().feed().isStarted(); }));
}

TEST(SettingsWindow, LiveChosenWithNothingRunningShowsTheEmptyLiveFeed)
{
    SettingsHarness h;
    ASSERT_TRUE(h.show());
    h.chooseSegment("livePicker", "Live");
    EXPECT_FALSE(h.settings->showsDemo());
    EXPECT_FALSE(h.settings->feed()->isDemo());
    EXPECT_EQ(text(h.item("statusText")), "0 agents, live");
    EXPECT_EQ(h.item("livePicker")->property("currentIndex").toInt(), 0);
    EXPECT_TRUE(runUntil([&] { return !h.settings->demoFeed().feed().isStarted(); }));
}

TEST(SettingsWindow, FullScreenOpensThePreviewOnTheCardsFeed)
{
    SettingsHarness h;
    ASSERT_TRUE(h.show());
    h.click(h.item("fullScreen"));
    ASSERT_TRUE(h.preview->window());
    EXPECT_TRUE(runUntil([&] { return h.preview->window()->isVisible(); }));
    EXPECT_TRUE(h.preview->showsDemo());

    h.preview->window()->close();
    h.chooseSegment("livePicker", "Live");
    h.click(h.item("fullScreen"));
    EXPECT_TRUE(runUntil([&] { return h.preview->window()->isVisible(); }));
    EXPECT_FALSE(h.preview->showsDemo());
}

TEST(SettingsWindow, TheCardKeepsTheScreensShapeAtMost340HighAndCentred)
{
    SettingsHarness h;
    ASSERT_TRUE(h.show());
    QQuickItem* frame = h.item("cardFrame");
    ASSERT_TRUE(frame);
    EXPECT_NEAR(frame->width() / frame->height(), 1512.0 / 982.0, 0.01);
    EXPECT_DOUBLE_EQ(frame->height(), 340.0);
    const double column = frame->parentItem()->width();
    EXPECT_LT(frame->width(), column);
    EXPECT_NEAR(frame->x() * 2 + frame->width(), column, 1.0);
}

} // namespace
} // namespace qv::test
