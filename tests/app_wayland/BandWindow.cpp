#include "tests/app_wayland/BandWindow.h"

#include "scene/logic/Shimmer.h"
#include "tests/support/QtWait.h"


#include <gtest/gtest.h>

namespace qv::test {

namespace {

// The top row is a colour nothing else shows, to find the window by.
constexpr QRgb markColour = 0x0dfa11;

constexpr const char* bandScene = R"(
import QtQuick
import Quorvalent.Scene
SceneWindow {
    id: window
    width: 400; height: 120
    color: "black"
    property real cardOpacity: 1
    property bool covered: false
    property bool clearOver: false
    property bool twoBars: false
    // Cells of plain colour: a gradient's pixels would depend on the region
    // the renderer repainted.
    Grid {
        columns: 80
        Repeater {
            model: 80 * 6
            Rectangle {
                required property int index
                width: 5; height: 20
                color: Qt.rgba((index % 80) / 80, (index * 7 % 13) / 13, 0.3 + (index % 5) / 8, 1)
            }
        }
    }
    Rectangle { width: parent.width; height: 2; color: "#0dfa11" }
    Item {
        objectName: "card"
        x: 20.5; y: 30.25
        width: 360; height: 60
        opacity: window.cardOpacity
        ProgressBar {
            objectName: "bar"
            x: 17.25; y: 20.5
            width: 318.5; height: 6
            fill: "shimmer"
        }
    }
    // A second shimmering bar, drawn after the first and over part of it, at
    // whole pixels: the renderer draws its clear picture as one that changes
    // nothing under it, so the first bar stays in the layer too.
    ProgressBar {
        objectName: "second"
        x: 78; y: 54
        width: 300; height: 6
        fill: "shimmer"
        visible: window.twoBars
    }
    // A picture clear where it lies over the bar, as a text's shadow margin is.
    ProgressBar {
        x: 30; y: 45; width: 340; height: 20
        fill: "track"
        trackOpacity: 0
        visible: window.clearOver
    }
    Rectangle {
        x: 150; y: 40; width: 30; height: 30
        color: Qt.rgba(1, 0, 0, 0.5)
        visible: window.covered
    }
}
)";

} // namespace

BandWindow::BandWindow(const std::string& xDisplay) : m_screen(xDisplay)
{
    m_window = sceneWindowOf(m_engine, bandScene);
    m_screen.movePointerAway();
}

ProgressBar* BandWindow::bar() const
{
    return m_window->findChild<ProgressBar*>(QStringLiteral("bar"));
}

ProgressBar* BandWindow::secondBar() const
{
    return m_window->findChild<ProgressBar*>(QStringLiteral("second"));
}

void BandWindow::setDate(double date)
{
    for (ProgressBar* each : m_window->findChildren<ProgressBar*>())
        each->setDate(date);
}

void BandWindow::show()
{
    m_window->show();
}

void BandWindow::setLayerOn(bool on)
{
    m_window->setBandLayerOn(on);
}

void BandWindow::setCovered(bool covered)
{
    m_window->setProperty("covered", covered);
}

void BandWindow::setClearOver(bool over)
{
    m_window->setProperty("clearOver", over);
}

void BandWindow::setTwoBars(bool two)
{
    m_window->setProperty("twoBars", two);
}

void BandWindow::setCardOpacity(qreal opacity)
{
    m_window->setProperty("cardOpacity", opacity);
}

std::vector<double> BandWindow::sweep()
{
    std::vector<double> dates;
    for (int step = 0; step < 72; ++step) {
        const double date = 1'700'000'000.0 + step * Shimmer::period / 72;
        const double phase = Shimmer::phase(date);
        if (phase > 0.01 && phase < 0.8 && step % 3 == 0)
            dates.push_back(date);
    }
    return dates;
}

// A frame is read once the screen shows something other than the step
// before, the same twice in a row.
std::vector<QImage> BandWindow::shownInTheScene()
{
    setLayerOn(false);
    std::vector<QImage> pictures;
    std::optional<QImage> before;
    runUntil([&] { return !bar()->inBandLayer() && (before = shown()).has_value(); });
    for (const double date : sweep()) {
        setDate(date);
        std::optional<QImage> last;
        const bool read = runUntilAskingEvery(20, [&] {
            const std::optional<QImage> now = shown();
            const bool settled = now && now == last && now != before;
            last = now;
            return settled;
        });
        if (!read) {
            ADD_FAILURE() << "no frame shown for " << date;
            return {};
        }
        pictures.push_back(*last);
        before = last;
    }
    setLayerOn(true);
    return pictures;
}

QImage BandWindow::grabbed() const
{
    QImage picture = m_window->grabWindow().convertToFormat(QImage::Format_RGB32);
    picture.setDevicePixelRatio(1);
    return picture;
}

std::optional<QRect> BandWindow::placeOnScreen(const QImage& screen) const
{
    const std::optional<QPoint> corner = cornerOf(screen, markColour);
    if (!corner)
        return std::nullopt;
    return QRect(*corner, (QSizeF(m_window->size()) * m_window->devicePixelRatio()).toSize());
}

std::optional<QImage> BandWindow::shown()
{
    const QImage screen = m_screen.picture();
    const std::optional<QRect> place = placeOnScreen(screen);
    if (!place || !screen.rect().contains(*place))
        return std::nullopt;
    return screen.copy(*place);
}

std::optional<size_t> BandWindow::firstStepNotShown(const std::vector<QImage>& pictures)
{
    const std::vector<double> dates = sweep();
    for (size_t step = 0; step < dates.size() && step < pictures.size(); ++step) {
        setDate(dates[step]);
        if (!waitForScreen(pictures[step]))
            return step;
    }
    return std::nullopt;
}

bool BandWindow::waitForScreen(const QImage& picture)
{
    return runUntilAskingEvery(20, [&] { return shown() == picture; }, 5000);
}

} // namespace qv::test
