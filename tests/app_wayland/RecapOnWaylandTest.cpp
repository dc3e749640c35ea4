// The recap card on a Wayland compositor of the test's own. There the
// compositor decides which window has the focus, and gives it to a new card.
// GNOME's hands it over in two steps a frame or more apart, and between them
// Qt reports the application inactive; weston hands it over in one, so the
// test also makes the two steps as GNOME's do.
#include "app/linux/DesktopAppearance.h"
#include "app/windows/recap/AwayPanel.h"
#include "tests/app_wayland/TestCompositor.h"
#include "tests/app/AppHarness.h"
#include "tests/app_window/SettingsHarness.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TestApplication.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// How long the card is watched after it is shown: far longer than the
// compositor takes to settle the focus, far shorter than the card's own time.
constexpr int watchedFor = 2000;

// GNOME's handover: its two steps a frame apart, at 60 frames a second.
constexpr int handoverGap = 17;

// What Qt's Wayland platform reports when the compositor says which window
// of ours has the keyboard focus, none included.
void compositorFocuses(QWindow* window)
{
    QWindowSystemInterface::handleWindowActivated(window, Qt::ActiveWindowFocusReason);
    QWindowSystemInterface::flushWindowSystemEvents();
}

Recap recapOf(double now)
{
    Recap recap;
    recap.awayFor = 600;
    AgentSession done = workingSession("f0", now - 120);
    done.status = AgentStatus::done;
    done.endedAt = done.updatedAt;
    recap.finished.push_back(done);
    return recap;
}

class RecapOnWayland : public ::testing::Test {
protected:
    RecapOnWayland() { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }
    ~RecapOnWayland() override { preview->destroyWindow(); }

    // Shows the card and waits until it is on screen.
    QPointer<QQuickWindow> showCard()
    {
        panel.show(recapOf(clock.now()));
        const QPointer<QQuickWindow> card = panel.window();
        if (!card || !runUntil([&] { return card && card->isExposed(); }))
            return nullptr;
        return card;
    }

    QGuiApplication& gui = testApplication(testCompositor(), "app_wayland_tests"); // before anything of Qt's
    AppHarness app{{.launch = {.noWindow = true}}};
    QQmlEngine engine;
    std::unique_ptr<PreviewWindow> preview = std::make_unique<PreviewWindow>(engine, demoFeed(app));
    ManualClock clock;
    ManualScheduler scheduler;
    DesktopAppearance appearance;
    AwayPanel panel{engine, {.scheduler = &scheduler, .clock = &clock, .appearance = &appearance}};
};

// The user comes back to the preview window and the card appears: the
// compositor moves the focus to the card, and the card stays.
TEST_F(RecapOnWayland, TheCardStaysWhenTheFocusMovesToItFromThePreview)
{
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    preview->show(&app.model());
    ASSERT_TRUE(runUntil([&] { return preview->window() && preview->window()->isActive(); }))
        << "the compositor gives the new preview window the focus";
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);

    const QPointer<QQuickWindow> card = showCard();
    ASSERT_TRUE(card);
    runUntil([] { return false; }, watchedFor);
    EXPECT_EQ(panel.window(), card.data());
    EXPECT_TRUE(card && card->isVisible());
}

TEST_F(RecapOnWayland, TheCardStaysThroughGnomesTwoStepHandover)
{
    preview->show(&app.model());
    ASSERT_TRUE(runUntil([&] { return preview->window() && preview->window()->isActive(); }));
    const QPointer<QQuickWindow> card = showCard();
    ASSERT_TRUE(card);

    // From the preview to the card, then from the card back to it.
    for (QWindow* from : {static_cast<QWindow*>(preview->window()), static_cast<QWindow*>(card.data())}) {
        compositorFocuses(from);
        compositorFocuses(nullptr);
        ASSERT_TRUE(runUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }))
            << "for a moment no window of ours has the focus";
        runUntil([] { return false; }, handoverGap);
        compositorFocuses(card);
        ASSERT_TRUE(runUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    }
    runUntil([] { return false; }, watchedFor);
    EXPECT_EQ(panel.window(), card.data());
    EXPECT_TRUE(card && card->isVisible());
}

// Another application's window takes the focus: the card goes, as the user
// turned away from the application.
TEST_F(RecapOnWayland, TheCardGoesWhenAnotherApplicationTakesTheFocus)
{
    preview->show(&app.model());
    ASSERT_TRUE(runUntil([&] { return preview->window() && preview->window()->isActive(); }));
    const QPointer<QQuickWindow> card = showCard();
    ASSERT_TRUE(card);

    ChildProcess other("/usr/bin/weston-flower", {}, testCompositor().clientEnvironment());
    EXPECT_TRUE(runUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }))
        << "the other application's new window takes the focus";
    EXPECT_TRUE(runUntil([&] { return panel.window() == nullptr; }));
    EXPECT_TRUE(runUntil([&] { return card.isNull() || !card->isVisible(); }));
}

} // namespace
} // namespace qv::test
