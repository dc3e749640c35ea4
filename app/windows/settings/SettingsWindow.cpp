#include "app/windows/settings/SettingsWindow.h"

#include "app/linux/DesktopAppearance.h"
#include "app/model/AppModel.h"
#include "app/model/UserDefaults.h"
#include "app/model/WindowFrame.h"
#include "app/windows/ControlsStyle.h"
#include "app/windows/SceneActions.h"
#include "app/windows/preview/PreviewWindow.h"
#include "app/windows/settings/PreviewCard.h"
#include "core/sys/ALog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QScreen>

namespace qv {

namespace {

// The card's shape when there is no screen to copy.
constexpr double fallbackAspect = 1512.0 / 982.0;
constexpr int frameSaveDelayMs = 400;

QList<QRect> screenFrames()
{
    QList<QRect> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames << screen->geometry();
    return frames;
}

} // namespace

SettingsWindow::SettingsWindow(QQmlEngine& engine, UserDefaults& defaults, PreviewWindow& preview,
                               std::unique_ptr<SceneFeed> demoFeed, QObject* catalog, QObject* parent)
    : QObject(parent), m_engine(engine), m_defaults(defaults), m_preview(preview), m_demoFeed(std::move(demoFeed)),
      m_catalog(catalog)
{
    m_frameSaver.setSingleShot(true);
    m_frameSaver.setInterval(frameSaveDelayMs);
    connect(&m_frameSaver, &QTimer::timeout, this, &SettingsWindow::saveFrame);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::setLiveFeed(SceneFeed* feed)
{
    if (m_liveFeed)
        disconnect(m_liveFeed, nullptr, this, nullptr);
    m_liveFeed = feed;
    if (m_liveFeed)
        connect(m_liveFeed, &SceneFeed::changed, this, &SettingsWindow::liveSessionsChanged);
    liveSessionsChanged();
}

void SettingsWindow::setAppearance(const DesktopAppearance* appearance)
{
    if (m_appearance)
        disconnect(m_appearance, nullptr, this, nullptr);
    m_appearance = appearance;
    if (m_appearance) {
        connect(m_appearance, &DesktopAppearance::darkChanged, this, &SettingsWindow::applyPalette);
        connect(m_appearance, &DesktopAppearance::increasedContrastChanged, this,
                &SettingsWindow::increasedContrastChanged);
    }
    applyPalette();
    Q_EMIT increasedContrastChanged();
}

bool SettingsWindow::increasedContrast() const
{
    return m_appearance && m_appearance->increasedContrast();
}

void SettingsWindow::destroyWindow()
{
    if (m_frameSaver.isActive())
        saveFrame();
    m_window.reset();
}

void SettingsWindow::show(AppModel* model)
{
    if (!m_window) {
        m_model = model;
        createWindow();
    }
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void SettingsWindow::createWindow()
{
    QQmlComponent component(&m_engine,
                            QUrl(QStringLiteral("qrc:/qt/qml/Quorvalent/App/qml/settings/SettingsWindow.qml")));
    QObject* created = component.createWithInitialProperties({{"controller", QVariant::fromValue(this)}});
    m_window.reset(qobject_cast<QQuickWindow*>(created));
    if (!m_window) {
        delete created;
        ALog::app.error("Cannot create the settings window: {}", component.errorString().toStdString());
        return;
    }
    m_window->setTitle(QStringLiteral("Quorvalent"));
    applyPalette();
    m_window->installEventFilter(this);
    placeWindow();
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(m_window.get(), changed, this, &SettingsWindow::saveFrameSoon);
    connect(m_window.get(), &QWindow::visibleChanged, this, [this](bool visible) {
        if (!visible && m_frameSaver.isActive())
            saveFrame();
    });
}

// Qt Quick's controls keep the palette they were given, so a change of the
// colour scheme is handed to the window's palette, which its items inherit.
void SettingsWindow::applyPalette()
{
    auto* palette = m_window ? m_window->property("palette").value<QObject*>() : nullptr;
    if (!palette)
        return;
    ControlsStyle::applyPalette(*palette, m_appearance ? ControlsStyle::schemePalette(m_appearance->dark())
                                                       : QGuiApplication::palette());
}

// The saved frame when it still fits on a screen, else the default size centred.
void SettingsWindow::placeWindow()
{
    const std::optional<QRect> frame = WindowFrame::saved(m_defaults, Windows::settingsFrameKey);
    if (frame && WindowFrame::fits(*frame, screenFrames())) {
        m_window->setGeometry(*frame);
        return;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        m_window->setPosition(available.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
}

void SettingsWindow::saveFrameSoon()
{
    if (m_window && m_window->isVisible() && m_window->visibility() == QWindow::Windowed)
        m_frameSaver.start();
}

void SettingsWindow::saveFrame()
{
    m_frameSaver.stop();
    if (m_window)
        WindowFrame::save(m_defaults, Windows::settingsFrameKey, m_window->geometry());
}

void SettingsWindow::setPage(const QString& page)
{
    if (page == m_page || (page != u"appearance" && page != u"behavior"))
        return;
    m_page = page;
    Q_EMIT pageChanged();
}

SceneFeed* SettingsWindow::feed() const
{
    return m_showsDemo ? m_demoFeed.get() : m_liveFeed;
}

QString SettingsWindow::statusText() const
{
    static const std::vector<AgentSession> none;
    return PreviewCard::statusText(m_demoOverride, m_liveFeed ? m_liveFeed->feed().sessions() : none);
}

double SettingsWindow::screenAspect() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->geometry().height() <= 0)
        return fallbackAspect;
    return double(screen->geometry().width()) / screen->geometry().height();
}

void SettingsWindow::chooseDemo(bool demo)
{
    m_demoOverride = demo;
    liveSessionsChanged();
}

void SettingsWindow::liveSessionsChanged()
{
    const size_t sessions = m_liveFeed ? m_liveFeed->feed().sessions().size() : 0;
    const bool demo = PreviewCard::showsDemo(m_demoOverride, sessions);
    if (demo != m_showsDemo) {
        m_showsDemo = demo;
        Q_EMIT showsDemoChanged();
    }
    Q_EMIT statusTextChanged();
}

void SettingsWindow::toggle(const QString& sessionId)
{
    if (m_showsDemo)
        SceneActions::toggleDemo(m_demoFeed->feed(), sessionId.toStdString());
    else if (m_model)
        SceneActions::toggleLive(*m_model, sessionId.toStdString());
}

void SettingsWindow::chooseLayout(const QString& layout)
{
    if (m_model)
        SceneActions::chooseLayout(*m_model, layout);
}

void SettingsWindow::openFullScreen()
{
    m_preview.show(m_model, m_showsDemo);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window.get() || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_W: m_window->close(); return true;
    case Qt::Key_M: m_window->showMinimized(); return true;
    case Qt::Key_Q: QCoreApplication::quit(); return true;
    default: return false;
    }
}

} // namespace qv
