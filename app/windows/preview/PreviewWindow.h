#pragma once

#include "app/windows/preview/PreviewToast.h"
#include "core/store/BackgroundFile.h"
#include "scene/qt/models/SceneFeed.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qv {

class AppModel;
class DesktopAppearance;

// The preview window: the full scene at the screen's shape in a frameless,
// resizable window, driven by single keys. Made on the first show, never
// destroyed; closing only hides it. It owns a demo feed of its own.
class PreviewWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application has one preview window")
    Q_PROPERTY(qv::SceneFeed* feed READ feed NOTIFY renderRequested)
    Q_PROPERTY(bool showsDemo READ showsDemo NOTIFY renderRequested)
    Q_PROPERTY(qv::PreviewToast* toast READ toast CONSTANT)
    // The desktop's contrast setting, which the scene's glass follows.
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY increasedContrastChanged)

public:
    PreviewWindow(QQmlEngine& engine, std::unique_ptr<SceneFeed> demoFeed, QObject* parent = nullptr);
    ~PreviewWindow() override;

    // The model's feed as the scene sees it; set once the model exists.
    void setLiveFeed(SceneFeed* feed) { m_liveFeed = feed; }
    // The desktop's contrast setting, followed while the window is open.
    void setAppearance(const DesktopAppearance* appearance);
    // At the end of the application, before the feeds it shows go.
    void destroyWindow() { m_window.reset(); }

    void show(AppModel* model, std::optional<bool> demo = std::nullopt, std::optional<int64_t> demoPack = std::nullopt);
    void render();
    // A key with its text and modifiers; true when it is one of the preview's.
    bool handleKey(int key, const QString& text, int modifiers);
    [[nodiscard]] bool handle(const QString& characters);
    void setLayout(SaverLayout layout);
    void stepLayout(int step);

    // The scene's play/pause control and layout pill.
    Q_INVOKABLE void toggle(const QString& sessionId);
    Q_INVOKABLE void chooseLayout(const QString& layout);
    // The edges a press at (x, y) resizes the window from (Qt::Edges); none
    // inside, where a press moves it.
    Q_INVOKABLE int resizeEdges(qreal x, qreal y, qreal width, qreal height) const;
    // The window's size keeping the screen's shape after a resize to
    // width × height that moved the given edges (Qt::Edges).
    Q_INVOKABLE QSizeF shapedSize(qreal width, qreal height, qreal aspect, int edges) const;

    [[nodiscard]] SceneFeed* feed() const;
    [[nodiscard]] bool showsDemo() const { return m_showsDemo; }
    [[nodiscard]] bool increasedContrast() const;
    [[nodiscard]] PreviewToast* toast() { return &m_toast; }
    [[nodiscard]] QQuickWindow* window() const { return m_window.get(); }

Q_SIGNALS:
    // The window's content is to be replaced by a fresh scene.
    void renderRequested();
    void increasedContrastChanged();

protected:
    // The preview's keys reach it whatever inside the window has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createWindow();
    void close();
    void toggleFullScreen();

    QQmlEngine& m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<AppModel> m_model;
    SceneFeed* m_liveFeed = nullptr;
    QPointer<const DesktopAppearance> m_appearance;
    std::unique_ptr<SceneFeed> m_demoFeed;
    bool m_showsDemo = false;
    PreviewToast m_toast;
};

// The toast text of a layout, as the layout cards name it.
[[nodiscard]] QString layoutDisplayName(SaverLayout layout);

} // namespace qv
