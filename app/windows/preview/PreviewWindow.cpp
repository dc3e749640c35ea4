#include "app/windows/preview/PreviewWindow.h"

#include "app/linux/DesktopAppearance.h"
#include "app/model/AppModel.h"
#include "app/windows/SceneActions.h"
#include "app/windows/preview/PreviewGeometry.h"
#include "core/sys/ALog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

constexpr std::array<SaverLayout, 3> layoutOrder{SaverLayout::classic, SaverLayout::lyrics, SaverLayout::queue};

std::optional<ScreenSize> mainScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return ScreenSize{double(screen->geometry().width()), double(screen->geometry().height()),
                      double(screen->availableGeometry().height())};
}

} // namespace

QString layoutDisplayName(SaverLayout layout)
{
    switch (layout) {
    case SaverLayout::classic: return QStringLiteral("Classic");
    case SaverLayout::lyrics: return QStringLiteral("Lyrics");
    case SaverLayout::queue: return QStringLiteral("Playing Next");
    }
    return QStringLiteral("Classic");
}

PreviewWindow::PreviewWindow(QQmlEngine& engine, std::unique_ptr<SceneFeed> demoFeed, QObject* parent)
    : QObject(parent), m_engine(engine), m_demoFeed(std::move(demoFeed))
{
}

PreviewWindow::~PreviewWindow() = default;

SceneFeed* PreviewWindow::feed() const
{
    return m_showsDemo ? m_demoFeed.get() : m_liveFeed;
}

void PreviewWindow::setAppearance(const DesktopAppearance* appearance)
{
    if (m_appearance)
        disconnect(m_appearance, nullptr, this, nullptr);
    m_appearance = appearance;
    if (m_appearance)
        connect(m_appearance, &DesktopAppearance::increasedContrastChanged, this,
                &PreviewWindow::increasedContrastChanged);
    Q_EMIT increasedContrastChanged();
}

bool PreviewWindow::increasedContrast() const
{
    return m_appearance && m_appearance->increasedContrast();
}

void PreviewWindow::show(AppModel* model, std::optional<bool> demo, std::optional<int64_t> demoPack)
{
    m_model = model;
    if (demo)
        m_showsDemo = *demo;
    if (demoPack) {
        m_showsDemo = true;
        m_demoFeed->feed().setDemoPack(*demoPack);
    }
    if (!m_window)
        createWindow();
    if (!m_window)
        return;
    render();
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void PreviewWindow::createWindow()
{
    const PreviewGeometry geometry = previewGeometry(mainScreen());
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Quorvalent/App/qml/preview/PreviewWindow.qml")));
    QObject* created = component.createWithInitialProperties(
        {{"controller", QVariant::fromValue(this)}, {"aspect", geometry.aspect}});
    m_window.reset(qobject_cast<QQuickWindow*>(created));
    if (!m_window) {
        delete created;
        ALog::app.error("Cannot create the preview window: {}", component.errorString().toStdString());
        return;
    }
    m_window->setTitle(QStringLiteral("Quorvalent Preview"));
    m_window->installEventFilter(this);
    m_window->resize(static_cast<int>(std::lround(geometry.width)), static_cast<int>(std::lround(geometry.height)));
    m_window->setMinimumSize(QSize(static_cast<int>(std::lround(geometry.minimumWidth)),
                                   static_cast<int>(std::lround(geometry.minimumHeight))));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        m_window->setPosition(available.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
}

void PreviewWindow::render()
{
    if (!m_window || !m_model || !feed())
        return;
    Q_EMIT renderRequested();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window.get() || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return handleKey(key->key(), key->text(), static_cast<int>(key->modifiers()));
}

bool PreviewWindow::handleKey(int key, const QString& text, int modifiers)
{
    const auto mods = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape) {
        close();
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_W) {
        close();
        return true;
    }
    if (mods != Qt::NoModifier)
        return false;
    if (key == Qt::Key_Up)
        return handle(QStringLiteral("\uF700"));
    if (key == Qt::Key_Down)
        return handle(QStringLiteral("\uF701"));
    return handle(text);
}

bool PreviewWindow::handle(const QString& characters)
{
    const QString key = characters.toLower();
    if (key == u"d") {
        m_showsDemo = !m_showsDemo;
        render();
    } else if (key == u"f") {
        toggleFullScreen();
    } else if (key == u"c") {
        setLayout(SaverLayout::classic);
    } else if (key == u"l") {
        setLayout(SaverLayout::lyrics);
    } else if (key == u"n") {
        setLayout(SaverLayout::queue);
    } else if (key == QStringLiteral("\uF700")) {
        stepLayout(-1);
    } else if (key == QStringLiteral("\uF701")) {
        stepLayout(1);
    } else if (key == u"t") {
        m_toast.setEnabled(!m_toast.enabled());
        m_toast.show(m_toast.enabled() ? QStringLiteral("Labels on") : QStringLiteral("Labels off"), true);
    } else {
        return false;
    }
    return true;
}

void PreviewWindow::setLayout(SaverLayout layout)
{
    if (m_model)
        m_model->setLayout(layout);
    m_toast.show(layoutDisplayName(layout), false);
}

void PreviewWindow::stepLayout(int step)
{
    if (!m_model)
        return;
    const SaverLayout current = m_model->background().layout.value_or(SaverLayout::classic);
    const auto at = std::find(layoutOrder.begin(), layoutOrder.end(), current) - layoutOrder.begin();
    const auto next = static_cast<size_t>((at + step + 3) % 3);
    setLayout(layoutOrder[next]);
}

void PreviewWindow::toggle(const QString& sessionId)
{
    if (m_showsDemo)
        SceneActions::toggleDemo(m_demoFeed->feed(), sessionId.toStdString());
    else if (m_model)
        SceneActions::toggleLive(*m_model, sessionId.toStdString());
}

void PreviewWindow::chooseLayout(const QString& layout)
{
    if (m_model)
        SceneActions::chooseLayout(*m_model, layout);
}

// The geometry counts edges as Qt does, so that they pass between the two as
// they are.
static_assert(int{previewTop} == int{Qt::TopEdge} && int{previewLeft} == int{Qt::LeftEdge} &&
              int{previewRight} == int{Qt::RightEdge} && int{previewBottom} == int{Qt::BottomEdge});

int PreviewWindow::resizeEdges(qreal x, qreal y, qreal width, qreal height) const
{
    return previewResizeEdges(x, y, width, height);
}

QSizeF PreviewWindow::shapedSize(qreal width, qreal height, qreal aspect, int edges) const
{
    const PreviewSize size = previewShapedSize(width, height, aspect, edges);
    return {size.width, size.height};
}

void PreviewWindow::close()
{
    if (m_window)
        m_window->close();
}

void PreviewWindow::toggleFullScreen()
{
    if (!m_window)
        return;
    if (m_window->visibility() == QWindow::FullScreen)
        m_window->showNormal();
    else
        m_window->showFullScreen();
}

} // namespace qv
