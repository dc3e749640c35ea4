// The recap card on an X server of the test's own: shown without taking the
// focus at the top right corner of the screen, sized by its rows before it is
// placed, closed by its timer, by close(), by a click on it and by a left or
// right click anywhere else.
#include "app/linux/DesktopAppearance.h"
#include "app/windows/ApplicationWindows.h"
#include "app/windows/recap/AwayPanel.h"
#include "tests/app/AppHarness.h"
#include "tests/app_window/SettingsHarness.h"
#include "tests/app_window/WindowTestApp.h"
#include "tests/support/QuickItems.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ManualScheduler.h"

#include <QTest>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int screenWidth = 1512;
constexpr int screenHeight = 982;
constexpr int cardWidth = 330;

// Last heard of five minutes ago, half a minute into its turn.
AgentSession session(const std::string& id, AgentStatus status, double now)
{
    AgentSession s = workingSession(id, now - 300);
    s.status = status;
    if (status == AgentStatus::done)
        s.endedAt = s.updatedAt;
    return s;
}

Recap recapOf(size_t finished, size_t waiting, int64_t working, double now)
{
    Recap recap;
    recap.awayFor = 2820;
    for (size_t i = 0; i < finished; ++i)
        recap.finished.push_back(session("f" + std::to_string(i), AgentStatus::done, now));
    for (size_t i = 0; i < waiting; ++i)
        recap.waiting.push_back(session("w" + std::to_string(i), AgentStatus::waiting, now));
    recap.working = working;
    return recap;
}

// Presses and releases a pointer button at a point of the screen, as the user
// would, through the X server's test extension on a connection of its own.
void click(int x, int y, uint8_t button)
{
    xcb_connection_t* c = xcb_connect(windowTestServer().display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x), int16_t(y), 0);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, root, 0, 0, 0);
    // A round trip: the server has handled the clicks when the answer comes.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// The window that has the keyboard focus, as the X server answers on Qt's own
// connection: a round trip, so the server has handled every request Qt made
// before it.
xcb_window_t serverFocus()
{
    xcb_connection_t* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    free(reply);
    return focus;
}

// A window of another program on the test's X server, on a connection of
// its own, as another application's window would be.
class OtherApplication {
public:
    explicit OtherApplication(const QRect& at)
        : m_connection(xcb_connect(windowTestServer().display().c_str(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(at.x()),
                          int16_t(at.y()), uint16_t(at.width()), uint16_t(at.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(m_connection, m_window);
        roundTrip();
    }
    OtherApplication(const OtherApplication&) = delete;
    OtherApplication& operator=(const OtherApplication&) = delete;
    ~OtherApplication()
    {
        xcb_destroy_window(m_connection, m_window);
        roundTrip();
        xcb_disconnect(m_connection);
    }

    // What the window manager does when the user turns to this window.
    void takeFocus()
    {
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, m_window, XCB_CURRENT_TIME);
        roundTrip();
    }

private:
    void roundTrip() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

// The card's items of that name, in the order they are drawn.
std::vector<QQuickItem*> itemsNamed(QQuickWindow* window, const QString& name)
{
    return test::itemsNamed(window->contentItem(), name);
}

QQuickItem* itemNamed(QQuickWindow* window, const QString& name)
{
    return test::itemNamed(window->contentItem(), name);
}

class RecapPanelTest : public ::testing::Test {
protected:
    RecapPanelTest() { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

    // Shows the recap and waits until the card is on screen and faded in.
    QQuickWindow* showAndWait(const Recap& recap, const std::optional<SceneRect>& anchor = std::nullopt)
    {
        panel.show(recap, anchor);
        QQuickWindow* window = panel.window();
        if (!window)
            return nullptr;
        const bool shown = runUntil([&] {
            const QQuickItem* view = itemNamed(window, "recapView");
            return window->isExposed() && view && view->opacity() == 1.0;
        });
        return shown ? window : nullptr;
    }

    // The window that was shown is hidden and gone once it has faded out.
    static bool goesAway(const QPointer<QQuickWindow>& window) { return runUntil([&] { return window.isNull(); }); }

    QGuiApplication& gui = windowTestApplication(); // before anything of Qt's
    ManualClock clock;
    ManualScheduler scheduler;
    QQmlEngine engine;
    DesktopAppearance appearance;
    AwayPanel panel{engine, {.scheduler = &scheduler, .clock = &clock, .appearance = &appearance}};
};

TEST_F(RecapPanelTest, ShownAtTheTopRightWithoutTakingTheFocus)
{
    // The user types in another window; the card must leave the focus there.
    QWindow typing;
    typing.setGeometry(100, 300, 400, 300);
    typing.show();
    typing.requestActivate();
    ASSERT_TRUE(runUntil([&] { return QGuiApplication::focusWindow() == &typing; }));

    QQuickWindow* window = showAndWait(recapOf(2, 1, 2, clock.now()));
    ASSERT_TRUE(window);
    EXPECT_TRUE(windowTestServer().shows("While you were away"));
    const Qt::WindowFlags flags = window->flags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // The X server's own word, after everything Qt asked of it for the card,
    // then Qt's once it has heard all the server said before.
    const xcb_window_t focused = serverFocus();
    EXPECT_EQ(focused, typing.winId());
    EXPECT_TRUE(runUntil([&] {
        const QWindow* qtFocus = QGuiApplication::focusWindow();
        return qtFocus && qtFocus->winId() == focused;
    }));
    EXPECT_EQ(QGuiApplication::focusWindow(), &typing);
    EXPECT_FALSE(window->isActive());
    EXPECT_TRUE(typing.isActive());

    // Without panels the free area is the whole screen: 10 from the right, 4 from the top.
    EXPECT_EQ(window->width(), cardWidth);
    EXPECT_EQ(window->position(), QPoint(screenWidth - cardWidth - 10, 4));
}

// The card's height comes from its rows, and is known before it is placed: a
// card taller than the screen is pushed up until its bottom is 6 above the
// screen's bottom.
TEST_F(RecapPanelTest, PlacedByItsOwnHeight)
{
    struct Case {
        const char* name;
        Recap recap;
        std::optional<SceneRect> anchor;
        bool tall;
    };
    const std::vector<Case> cases = {
        {"a short card hangs from the top", recapOf(1, 0, 0, clock.now()), std::nullopt, false},
        {"a card taller than the screen", recapOf(6, 30, 3, clock.now()), std::nullopt, true},
        {"under an anchor", recapOf(1, 0, 0, clock.now()), SceneRect{200, 100, 80, 24}, false},
        {"under an anchor near the right edge", recapOf(1, 0, 0, clock.now()), SceneRect{1400, 100, 80, 24}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickWindow* window = showAndWait(c.recap, c.anchor);
        ASSERT_TRUE(window);
        const QQuickItem* view = itemNamed(window, "recapView");
        EXPECT_EQ(window->height(), qRound(view->height()));
        EXPECT_EQ(window->height() > screenHeight, c.tall);
        EXPECT_GT(window->height(), 38); // the header and a row at least
        QPoint expected(screenWidth - cardWidth - 10, 4);
        if (c.anchor)
            expected = QPoint(int(std::min(c.anchor->x, double(screenWidth - cardWidth - 6))),
                              int(c.anchor->y + c.anchor->height + 4));
        if (c.tall)
            expected.setY(screenHeight - 6 - window->height());
        EXPECT_EQ(window->position(), expected);
    }
}

TEST_F(RecapPanelTest, ShowsTheCardsTexts)
{
    clock.set(1'700'000'000);
    QQuickWindow* window = showAndWait(recapOf(7, 1, 1, clock.now()));
    ASSERT_TRUE(window);
    const std::vector<QQuickItem*> titles = itemsNamed(window, "rowTitle");
    ASSERT_EQ(titles.size(), 7u); // the waiting session and six of the seven finished
    EXPECT_EQ(titles.front()->property("text").toString(), "Session w0");
    EXPECT_EQ(titles.back()->property("text").toString(), "Session f5");
    EXPECT_EQ(itemsNamed(window, "rowLine").back()->property("text").toString(),
              QString::fromUtf8("Claude \u00b7 app \u00b7 Finished 5m ago \u00b7 took 30s"));
    EXPECT_EQ(itemNamed(window, "awayText")->property("text").toString(), "47m");
    EXPECT_EQ(itemNamed(window, "moreFinished")->property("text").toString(), "and 1 more finished");
    EXPECT_TRUE(itemNamed(window, "moreFinished")->isVisible());
    EXPECT_EQ(itemNamed(window, "stillWorking")->property("text").toString(), "1 agent still working");
    EXPECT_TRUE(itemNamed(window, "divider")->isVisible());
    EXPECT_EQ(itemNamed(window, "icon")->property("status").toInt(), 1) << "the application's icon is drawn";
    // The heading fits beside the time away.
    EXPECT_FALSE(itemNamed(window, "heading")->property("truncated").toBool());
}

TEST_F(RecapPanelTest, BlackOnADarkDesktopWhiteOnALightOne)
{
    for (const bool isDark : {true, false}) {
        appearance.setGnomeColorScheme(isDark ? "prefer-dark" : "prefer-light");
        QQuickWindow* window = showAndWait(recapOf(1, 1, 0, clock.now()));
        ASSERT_TRUE(window);
        EXPECT_EQ(itemNamed(window, "recapView")->property("color").value<QColor>(),
                  isDark ? QColor(Qt::black) : QColor(Qt::white));
        // Nothing working: neither the divider nor the count.
        EXPECT_FALSE(itemNamed(window, "divider")->isVisible());
        EXPECT_FALSE(itemNamed(window, "stillWorking")->isVisible());
    }
}

// The desktop switches while the card is up: the card takes the other colours
// at once, symbols included, and keeps what it says.
TEST_F(RecapPanelTest, RecoloursWhenTheDesktopSwitchesWhileShown)
{
    appearance.setGnomeColorScheme("prefer-light");
    QQuickWindow* window = showAndWait(recapOf(1, 1, 1, clock.now()));
    ASSERT_TRUE(window);
    const auto colours = [&] {
        std::vector<QColor> drawn{itemNamed(window, "recapView")->property("color").value<QColor>()};
        for (const char* name : {"rowGlyph", "rowTitle"})
            for (QQuickItem* item : itemsNamed(window, name))
                drawn.push_back(item->property("color").value<QColor>());
        return drawn;
    };
    const auto texts = [&] {
        std::vector<QString> shown;
        for (QQuickItem* title : itemsNamed(window, "rowTitle"))
            shown.push_back(title->property("text").toString());
        shown.push_back(itemNamed(window, "awayText")->property("text").toString());
        return shown;
    };
    const std::vector<QColor> light = colours();
    const std::vector<QString> said = texts();
    ASSERT_EQ(light.front(), QColor(Qt::white));

    appearance.setGnomeColorScheme("prefer-dark");
    ASSERT_TRUE(runUntil([&] { return colours().front() == QColor(Qt::black); }));
    const std::vector<QColor> dark = colours();
    ASSERT_EQ(dark.size(), light.size());
    for (size_t i = 1; i < dark.size(); ++i)
        EXPECT_NE(dark[i], light[i]) << "symbols and titles take the dark card's colours (" << i << ")";
    EXPECT_EQ(texts(), said);
    EXPECT_EQ(panel.window(), window) << "the same card, recoloured";

    appearance.setGnomeColorScheme("default");
    EXPECT_TRUE(runUntil([&] { return colours() == light; }));
}

// 20 s, or 45 s while a session waits; a new card restarts the time.
TEST_F(RecapPanelTest, ClosesByItselfAfterItsTime)
{
    struct Case {
        const char* name;
        size_t waiting;
        double stay;
    };
    for (const Case& c : {Case{"nothing waits", 0, 20}, Case{"a session waits", 1, 45}}) {
        SCOPED_TRACE(c.name);
        const QPointer<QQuickWindow> window = showAndWait(recapOf(2, c.waiting, 0, clock.now()));
        ASSERT_TRUE(window);
        EXPECT_THAT(scheduler.liveIntervals(), ElementsAre(c.stay));
        scheduler.fire();
        EXPECT_EQ(panel.window(), nullptr);
        EXPECT_THAT(scheduler.liveIntervals(), IsEmpty());
        EXPECT_TRUE(goesAway(window));
        EXPECT_FALSE(windowTestServer().shows("While you were away"));
    }
}

TEST_F(RecapPanelTest, ANewCardReplacesTheOneShown)
{
    const QPointer<QQuickWindow> first = showAndWait(recapOf(1, 1, 0, clock.now()));
    ASSERT_TRUE(first);
    const QPointer<QQuickWindow> second = showAndWait(recapOf(1, 0, 0, clock.now()));
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(goesAway(first));
    EXPECT_TRUE(second->isVisible());
    EXPECT_THAT(scheduler.liveIntervals(), ElementsAre(20));
}

// The model's requests reach the card through the application's windows.
TEST_F(RecapPanelTest, CloseRecapFadesTheCardOutAndTwiceIsHarmless)
{
    AppHarness app({.launch = {.noWindow = true}});
    PreviewWindow preview(engine, demoFeed(app));
    SettingsWindow settings(engine, *app.defaults, preview, demoFeed(app));
    ApplicationWindows windows(settings, preview, panel);

    windows.showRecap(demoRecap(clock.now()));
    const QPointer<QQuickWindow> window = panel.window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(runUntil([&] { return window->isExposed(); }));
    windows.closeRecap();
    EXPECT_EQ(panel.window(), nullptr);
    EXPECT_FALSE(panel.hearsClicks());
    EXPECT_THAT(scheduler.liveIntervals(), IsEmpty());
    // It fades out before it goes.
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(goesAway(window));
    windows.closeRecap();
    panel.close();
    EXPECT_EQ(panel.window(), nullptr);
}

TEST_F(RecapPanelTest, AClickOnTheCardClosesIt)
{
    const QPointer<QQuickWindow> window = showAndWait(recapOf(1, 0, 0, clock.now()));
    ASSERT_TRUE(window);
    // Delivered to the window alone, as where the platform reports no clicks
    // in other windows.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    EXPECT_EQ(panel.window(), nullptr);
    EXPECT_TRUE(goesAway(window));
}

// Left and right clicks anywhere close the card; the middle button and the
// wheel do not.
TEST_F(RecapPanelTest, ALeftOrRightClickElsewhereClosesIt)
{
    struct Case {
        const char* name;
        uint8_t button;
        bool closes;
    };
    const std::vector<Case> cases = {
        {"middle button", 2, false}, {"wheel", 4, false}, {"left button", 1, true}, {"right button", 3, true}};
    // A window of ours, whose left click the card judges and lets be: once
    // that click is judged, the click before it has been heard too.
    QWindow ours;
    ours.setGeometry(40, 40, 200, 150);
    ours.show();
    ASSERT_TRUE(runUntil([&] { return ours.isExposed(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointer<QQuickWindow> window = showAndWait(recapOf(1, 0, 0, clock.now()));
        ASSERT_TRUE(window);
        ASSERT_TRUE(panel.hearsClicks()) << "X11 reports clicks in other windows";
        click(300, 600, c.button);
        if (c.closes) {
            EXPECT_TRUE(runUntil([&] { return panel.window() == nullptr; }));
            EXPECT_TRUE(goesAway(window));
        } else {
            const int judged = panel.pressesJudged();
            click(140, 115, 1);
            ASSERT_TRUE(runUntil([&] { return panel.pressesJudged() > judged; }));
            EXPECT_EQ(panel.pressesJudged(), judged + 1) << "only the left click is judged";
            EXPECT_EQ(panel.window(), window.data());
        }
    }
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// The windows of ours the user may click while the card is up, and the
// model they show.
class RecapAmongOurWindows : public RecapPanelTest {
protected:
    // Puts the window there and waits until it is on screen.
    static bool placed(QWindow* window, const QRect& frame)
    {
        if (!window)
            return false;
        window->setGeometry(frame);
        return runUntil([&] { return window->isExposed() && window->geometry().topLeft() == frame.topLeft(); });
    }

    AppHarness app{{.launch = {.noWindow = true}}};
    PreviewWindow preview{engine, demoFeed(app)};
    SettingsWindow settings{engine, *app.defaults, preview, demoFeed(app)};
};

// A press in a window of another application, or on the bare desktop,
// closes the card; a press in a window of ours leaves it; a press on the
// card closes it as before.
TEST_F(RecapAmongOurWindows, OnlyAPressOutsideTheApplicationClosesIt)
{
    // Side by side, each shown above the ones before it, none under the card.
    settings.show(&app.model());
    ASSERT_TRUE(placed(settings.window(), QRect(0, 0, 640, 600)));
    preview.show(&app.model());
    ASSERT_TRUE(placed(preview.window(), QRect(700, 150, 480, 320)));
    QQuickWindow scene;
    scene.show();
    ASSERT_TRUE(placed(&scene, QRect(100, 650, 300, 200)));
    const OtherApplication other(QRect(500, 650, 300, 200));

    struct Case {
        const char* name;
        QPoint at; // nothing: the card's centre
        bool closes;
    };
    const std::vector<Case> cases = {
        {"the settings window", {100, 100}, false},
        {"the preview window", {750, 200}, false},
        {"a scene window of ours", {250, 750}, false},
        {"another application's window", {650, 750}, true},
        {"the bare desktop", {1400, 950}, true},
        {"the card", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointer<QQuickWindow> card = showAndWait(recapOf(1, 0, 0, clock.now()));
        ASSERT_TRUE(card);
        ASSERT_TRUE(panel.hearsClicks());
        const QPoint at = c.at.isNull() ? card->geometry().center() : c.at;
        ASSERT_TRUE(c.at.isNull() || !card->geometry().contains(at));

        const int judged = panel.pressesJudged();
        click(at.x(), at.y(), 1);
        ASSERT_TRUE(runUntil([&] { return panel.pressesJudged() > judged || panel.window() == nullptr; }));
        if (c.closes) {
            EXPECT_TRUE(runUntil([&] { return panel.window() == nullptr; }));
            EXPECT_TRUE(goesAway(card));
        } else {
            EXPECT_EQ(panel.window(), card.data()) << "a press in our own window leaves the card";
            panel.close();
            EXPECT_TRUE(goesAway(card));
        }
    }
}

// Without clicks to hear (Wayland), or with the keyboard: the user turning
// to another application closes the card; moving between our own windows
// does not.
TEST_F(RecapAmongOurWindows, TurningToAnotherApplicationClosesIt)
{
    struct Case {
        const char* name;
        bool toOtherApplication;
    };
    // The user leaves the application first: our windows then leave no
    // change of focus pending for the next case.
    for (const Case& c : {Case{"to another application", true}, Case{"to another window of ours", false}}) {
        SCOPED_TRACE(c.name);
        QWindow first, second;
        first.setGeometry(100, 300, 300, 200);
        second.setGeometry(500, 300, 300, 200);
        first.show();
        second.show();
        first.requestActivate();
        ASSERT_TRUE(runUntil([&] { return QGuiApplication::focusWindow() == &first; }));
        ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
        const QPointer<QQuickWindow> card = showAndWait(recapOf(1, 0, 0, clock.now()));
        ASSERT_TRUE(card);

        if (c.toOtherApplication) {
            OtherApplication other(QRect(900, 500, 200, 200));
            other.takeFocus();
            ASSERT_TRUE(runUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));
            EXPECT_TRUE(runUntil([&] { return panel.window() == nullptr; }));
            EXPECT_TRUE(goesAway(card));
        } else {
            second.requestActivate();
            ASSERT_TRUE(runUntil([&] { return QGuiApplication::focusWindow() == &second; }));
            EXPECT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
            EXPECT_EQ(panel.window(), card.data());
            panel.close();
            EXPECT_TRUE(goesAway(card));
        }
    }
}

} // namespace
} // namespace qv::test
