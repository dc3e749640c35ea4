// The preview window on an X server of the test's own: its keys change the
// layout in background.json, the demo flag, the label and full screen, and
// Escape closes it.
#include "app/windows/preview/PreviewWindow.h"
#include "core/store/AppearanceFile.h"
#include "tests/app/AppHarness.h"
#include "tests/app_window/SettingsHarness.h"
#include "tests/app_window/WindowTestApp.h"
#include "tests/support/QuickItems.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QTest>
#include <QQmlEngine>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

class PreviewWindowTest : public ::testing::Test {
protected:
    PreviewWindowTest()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        preview = std::make_unique<PreviewWindow>(engine, demoFeed(app));
        liveFeed = std::make_unique<SceneFeed>(app.feed(), app.clock);
        preview->setLiveFeed(liveFeed.get());
        preview->show(&app.model());
    }
    ~PreviewWindowTest() override { preview->destroyWindow(); }

    void press(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(preview->window(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(preview->window(), &up);
        QCoreApplication::processEvents();
    }

    [[nodiscard]] std::optional<SaverLayout> storedLayout() const { return Background::read(app.home.path()).layout; }
    [[nodiscard]] QString toast() const { return preview->toast()->text(); }

    QGuiApplication& gui = windowTestApplication(); // before anything of Qt's
    AppHarness app{{.launch = {.noWindow = true}}};
    QQmlEngine engine;
    std::unique_ptr<SceneFeed> liveFeed;
    std::unique_ptr<PreviewWindow> preview;
};

TEST_F(PreviewWindowTest, OpensTitledAtTheScreensShape)
{
    QQuickWindow* window = preview->window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(runUntil([&] { return window->isExposed(); }));
    EXPECT_EQ(window->title(), "Quorvalent Preview");
    EXPECT_TRUE(window->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->size(), QSize(1280, 831));
    EXPECT_EQ(window->minimumSize(), QSize(640, 416));
}

// The bottom edge dragged: the width follows the new height, as the
// window manager leaves it to the window to keep its shape.
TEST_F(PreviewWindowTest, ResizedByItsBottomEdgeItKeepsTheScreensShape)
{
    QQuickWindow* window = preview->window();
    const double aspect = double(window->width()) / window->height();
    ASSERT_TRUE(runUntil([&] { return window->isExposed(); }));
    const int height = window->height() - 100;
    window->setHeight(height);
    EXPECT_TRUE(runUntil([&] { return window->height() == height && std::abs(window->width() - height * aspect) < 2; }))
        << window->width() << " × " << window->height();
    EXPECT_NEAR(double(window->width()) / window->height(), aspect, 0.01);
    EXPECT_EQ(preview->resizeEdges(window->width() - 2, window->height() - 2, window->width(), window->height()),
              int(Qt::RightEdge | Qt::BottomEdge));
}

TEST_F(PreviewWindowTest, LayoutKeysWriteTheLayoutAndShowItsName)
{
    struct Step {
        int key;
        QString text;
        SaverLayout layout;
        QString label;
    };
    const std::vector<Step> steps = {
        {Qt::Key_L, "l", SaverLayout::lyrics, "Lyrics"},
        {Qt::Key_N, "n", SaverLayout::queue, "Playing Next"},
        {Qt::Key_C, "c", SaverLayout::classic, "Classic"},
        {Qt::Key_Down, "", SaverLayout::lyrics, "Lyrics"},
        {Qt::Key_Up, "", SaverLayout::classic, "Classic"},
        {Qt::Key_Up, "", SaverLayout::queue, "Playing Next"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label.toStdString());
        press(step.key, step.text);
        EXPECT_EQ(storedLayout(), step.layout);
        EXPECT_EQ(toast(), step.label);
    }
    // With Shift the letter is not one of the preview's keys.
    press(Qt::Key_L, "L", Qt::ShiftModifier);
    EXPECT_EQ(storedLayout(), SaverLayout::queue);
}

TEST_F(PreviewWindowTest, LabelsCanBeSwitchedOffAndFadeAfterAMoment)
{
    press(Qt::Key_T, "t");
    EXPECT_EQ(toast(), "Labels off");
    press(Qt::Key_C, "c");
    EXPECT_EQ(storedLayout(), SaverLayout::classic);
    EXPECT_EQ(toast(), "Labels off") << "no label for the layout while labels are off";
    press(Qt::Key_T, "t");
    EXPECT_EQ(toast(), "Labels on");
    EXPECT_TRUE(runUntil([&] { return toast().isEmpty(); }, 3000));
}

TEST_F(PreviewWindowTest, DemoKeySwitchesFeedsAndFullScreenKeyTheWindow)
{
    EXPECT_FALSE(preview->showsDemo());
    press(Qt::Key_D, "d");
    EXPECT_TRUE(preview->showsDemo());
    EXPECT_TRUE(preview->feed()->isDemo());
    press(Qt::Key_D, "d");
    EXPECT_FALSE(preview->showsDemo());

    QQuickWindow* window = preview->window();
    press(Qt::Key_F, "f");
    EXPECT_TRUE(runUntil([&] { return window->visibility() == QWindow::FullScreen; }));
    press(Qt::Key_F, "f");
    EXPECT_TRUE(runUntil([&] { return window->visibility() != QWindow::FullScreen; }));
}

TEST_F(PreviewWindowTest, EscapeAndControlWCloseAndShowBringsTheSameWindowBack)
{
    QQuickWindow* window = preview->window();
    ASSERT_TRUE(runUntil([&] { return window->isVisible(); }));
    press(Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(runUntil([&] { return !window->isVisible(); }));
    preview->show(&app.model());
    EXPECT_EQ(preview->window(), window);
    EXPECT_TRUE(runUntil([&] { return window->isVisible(); }));
    press(Qt::Key_W, "\x17", Qt::ControlModifier);
    EXPECT_TRUE(runUntil([&] { return !window->isVisible(); }));
}

// The scene's layout pill, tapped as a user would, writes the layout to
// background.json through the model, and the scene follows it.
TEST_F(PreviewWindowTest, TheLayoutPillWritesTheLayoutAndTheSceneFollows)
{
    QQuickWindow* window = preview->window();
    ASSERT_TRUE(runUntil([&] { return window->isExposed(); }));
    press(Qt::Key_D, "d"); // the demo sessions, so that a session is focused
    press(Qt::Key_L, "l");
    ASSERT_EQ(storedLayout(), SaverLayout::lyrics);
    const auto pillItem = [&]() -> QQuickItem* {
        QQuickItem* item = itemNamed(window->contentItem(), "pillItem_queue");
        return item && item->isVisible() && item->width() > 0 ? item : nullptr;
    };
    // The pill is pressed once the side layout has faded in, where the user sees it.
    ASSERT_TRUE(runUntil([&] { return pillItem() != nullptr && !anyTransitionRunning(window->contentItem()); }));
    const QPointF centre = pillItem()->mapToScene(QPointF(pillItem()->width() / 2, pillItem()->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    EXPECT_TRUE(runUntil([&] { return storedLayout() == SaverLayout::queue; }));
    QObject* scene = itemNamed(window->contentItem(), "cards");
    ASSERT_TRUE(scene);
    EXPECT_TRUE(runUntil([&] {
        for (QObject* o = scene; o; o = o->parent()) {
            const QVariant model = o->property("model");
            if (QObject* m = model.value<QObject*>(); m && m->property("layout").isValid())
                return m->property("layout").toString() == "queue";
        }
        return false;
    }));
}

} // namespace
} // namespace qv::test
