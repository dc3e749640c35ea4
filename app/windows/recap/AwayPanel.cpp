#include "app/windows/recap/AwayPanel.h"

#include "app/linux/ClickMonitor.h"
#include "app/linux/DesktopAppearance.h"
#include "app/model/AppIcon.h"
#include "app/windows/recap/RecapPalette.h"
#include "app/windows/recap/RecapPlacement.h"
#include "app/windows/recap/RecapTiming.h"
#include "core/sys/ALog.h"
#include "scene/logic/SymbolGlyphs.h"
#include "scene/qt/text/SceneFonts.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Text sizes are given in pixels of the desktop; Qt Quick takes fractional
// sizes only in points.
constexpr double fallbackDpi = 96;

int milliseconds(double seconds)
{
    return static_cast<int>(std::lround(seconds * 1000));
}

QColor qColor(const Rgba& c)
{
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(c.opacity));
}

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

SceneRect sceneRect(const QRect& r)
{
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

RecapPlacement::Screen placementScreen(const QScreen& screen)
{
    return {sceneRect(screen.geometry()), sceneRect(screen.availableGeometry())};
}

double pointsPerPixel()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : fallbackDpi;
    return 72 / (dpi > 0 ? dpi : fallbackDpi);
}

QVariantList rowProperties(const std::vector<RecapRow>& rows, const RecapPalette& palette)
{
    QVariantList list;
    for (const RecapRow& row : rows) {
        list.push_back(QVariantMap{{"id", qText(row.id)},
                                   {"glyph", qText(SymbolGlyphs::glyph(row.symbol))},
                                   {"tint", qColor(palette.tint(row.status))},
                                   {"title", qText(row.title)},
                                   {"line", qText(row.line)}});
    }
    return list;
}

// What the card's view shows, as plain values: a card fading out keeps its
// own texts whatever the next card shows.
QVariantMap cardProperties(const RecapCard& card, const RecapPalette& palette)
{
    return {{"heading", qText(card.heading)},
            {"awayText", qText(card.awayText)},
            {"rows", rowProperties(card.rows, palette)},
            {"moreFinished", qText(card.moreFinished.value_or(""))},
            {"stillWorking", qText(card.stillWorking.value_or(""))},
            {"background", qColor(palette.background)},
            {"primary", qColor(palette.primary)},
            {"secondary", qColor(palette.secondary)},
            {"hairline", qColor(palette.hairline)},
            {"separator", qColor(palette.separator)},
            {"icon", QStringLiteral("qrc") + QLatin1String(appIconPath)},
            {"textFamily", SceneFonts::textFamily()},
            {"symbolFamily", qText(std::string(SymbolGlyphs::fontFamily))},
            {"pointsPerPixel", pointsPerPixel()}};
}

void place(QQuickWindow& window, const std::optional<SceneRect>& anchor)
{
    std::vector<RecapPlacement::Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(placementScreen(*screen));
    std::optional<RecapPlacement::Screen> main;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        main = placementScreen(*primary);
    const SceneRect visible = RecapPlacement::visibleFrame(screens, main, anchor);
    const SceneOffset at =
        RecapPlacement::origin(visible, {double(window.width()), double(window.height())}, anchor);
    window.setPosition(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
}

// Only windows that exist on the display have an X window to compare.
bool anyWindowOfOurs(const ClickMonitor::Stack& underPointer)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [&](QWindow* window) {
        return window->handle() && std::find(underPointer.begin(), underPointer.end(), window->winId()) !=
                                       underPointer.end();
    });
}

} // namespace

AwayPanel::AwayPanel(QQmlEngine& engine, Services services, QObject* parent)
    : QObject(parent), m_engine(engine), m_services(services)
{
    m_turnedAway.setSingleShot(true);
    m_turnedAway.setInterval(milliseconds(RecapTiming::focusSettles));
    connect(&m_turnedAway, &QTimer::timeout, this, &AwayPanel::focusSettled);
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &AwayPanel::applicationStateChanged);
    if (m_services.appearance)
        connect(m_services.appearance, &DesktopAppearance::darkChanged, this, &AwayPanel::recolour);
}

AwayPanel::~AwayPanel() = default;

void AwayPanel::show(const Recap& recap, const std::optional<SceneRect>& anchor)
{
    close();
    RecapCard card = recapCard(recap, m_services.clock->now());
    std::unique_ptr<QQuickWindow> window = createWindow(card);
    if (!window)
        return;
    place(*window, anchor);
    // Shown without activating the application: the user's typing stays
    // where it was.
    window->show();
    window->setProperty("shown", true);
    m_window = std::move(window);
    m_card = std::move(card);

    const QPointer<AwayPanel> panel(this);
    m_clicks = ClickMonitor::start([panel](const ClickMonitor::Stack& underPointer) {
        if (panel)
            panel->pressed(underPointer);
    });
    m_hideWork = m_services.scheduler->repeat(RecapTiming::stayFor(recap), [panel] {
        if (panel)
            panel->close();
    });
}

// A press in another application closes the card; one in a window of ours
// (the settings, the preview, the scene) does not. A press on the card
// itself reaches the card, which closes it.
void AwayPanel::pressed(const ClickMonitor::Stack& underPointer)
{
    ++m_pressesJudged;
    if (!anyWindowOfOurs(underPointer))
        close();
}

// The user may have turned to another application, or the focus may be on
// its way to another window of ours: which one, tells the moment after.
void AwayPanel::applicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        m_turnedAway.stop();
    else if (m_window && !m_turnedAway.isActive())
        m_turnedAway.start();
}

void AwayPanel::focusSettled()
{
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        close();
}

void AwayPanel::close()
{
    m_turnedAway.stop();
    m_hideWork.reset();
    m_clicks.reset();
    m_card.reset();
    if (m_window)
        orderOutLater(std::move(m_window));
}

bool AwayPanel::dark() const
{
    return m_services.appearance && m_services.appearance->dark();
}

// The card shown takes the new colours at once; its texts stay as they are.
void AwayPanel::recolour()
{
    if (m_window && m_card)
        m_window->setProperty("card", cardProperties(*m_card, recapPalette(dark())));
}

std::unique_ptr<QQuickWindow> AwayPanel::createWindow(const RecapCard& card)
{
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Quorvalent/App/qml/recap/AwayRecapWindow.qml")));
    QObject* created = component.createWithInitialProperties({{"panel", QVariant::fromValue(this)},
                                                              {"card", cardProperties(card, recapPalette(dark()))},
                                                              {"fadeInMs", milliseconds(RecapTiming::fadeIn)},
                                                              {"fadeOutMs", milliseconds(RecapTiming::fadeOut)}});
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(created));
    if (!window) {
        delete created;
        ALog::app.error("Cannot create the recap window: {}", component.errorString().toStdString());
        return nullptr;
    }
    window->setTitle(qText(card.heading));
    return window;
}

// The card fades out and then goes; the window lives until then.
void AwayPanel::orderOutLater(std::unique_ptr<QQuickWindow> window)
{
    QQuickWindow* leaving = window.get();
    leaving->setProperty("shown", false);
    m_leaving.push_back(std::move(window));
    QTimer::singleShot(milliseconds(RecapTiming::fadeOut), this, [this, leaving] {
        const auto found = std::find_if(m_leaving.begin(), m_leaving.end(),
                                        [leaving](const auto& window) { return window.get() == leaving; });
        if (found == m_leaving.end())
            return;
        (*found)->hide();
        m_leaving.erase(found);
    });
}

} // namespace qv
