#pragma once

#include "scene/qt/models/SceneFeed.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qv {

class AppModel;
class DesktopAppearance;
class PreviewWindow;
class UserDefaults;

// The settings window: the live preview card over the Appearance or the
// Behavior page. Made on the first show and never destroyed: closing only
// hides it, and the next show brings it back with the same page, card choice
// and frame. Its frame is kept in the user defaults under "QuorvalentMain".
// It owns the card's demo feed, which the card's scene runs while it shows it.
class SettingsWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application has one settings window")
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool showsDemo READ showsDemo NOTIFY showsDemoChanged)
    Q_PROPERTY(qv::SceneFeed* feed READ feed NOTIFY showsDemoChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    // The downloaded catalogue (its "items"), or nothing.
    Q_PROPERTY(QObject* catalog READ catalog CONSTANT)
    // The main screen's shape, which the card keeps.
    Q_PROPERTY(double screenAspect READ screenAspect CONSTANT)
    // The desktop's contrast setting, which the card's glass follows.
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY increasedContrastChanged)

public:
    SettingsWindow(QQmlEngine& engine, UserDefaults& defaults, PreviewWindow& preview,
                   std::unique_ptr<SceneFeed> demoFeed, QObject* catalog = nullptr, QObject* parent = nullptr);
    ~SettingsWindow() override;

    // The model's feed as the card sees it; set once the model exists.
    void setLiveFeed(SceneFeed* feed);
    // The desktop's colour scheme and contrast, which the window follows while
    // it is open. Without it the window keeps the application's palette.
    void setAppearance(const DesktopAppearance* appearance);
    // At the end of the application, before the feeds it shows go.
    void destroyWindow();

    void show(AppModel* model);

    [[nodiscard]] QString page() const { return m_page; }
    void setPage(const QString& page);
    [[nodiscard]] bool showsDemo() const { return m_showsDemo; }
    [[nodiscard]] SceneFeed* feed() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] double screenAspect() const;
    [[nodiscard]] QObject* catalog() const { return m_catalog; }
    [[nodiscard]] bool increasedContrast() const;
    [[nodiscard]] QQuickWindow* window() const { return m_window.get(); }
    [[nodiscard]] SceneFeed& demoFeed() { return *m_demoFeed; }

    // The card's Live/Demo choice; once made, the card no longer follows the live feed.
    Q_INVOKABLE void chooseDemo(bool demo);
    // The card scene's play/pause control and layout pill.
    Q_INVOKABLE void toggle(const QString& sessionId);
    Q_INVOKABLE void chooseLayout(const QString& layout);
    // The preview window at full size, on the card's feed.
    Q_INVOKABLE void openFullScreen();

Q_SIGNALS:
    void pageChanged();
    // The card shows the other feed: the window puts a fresh scene in it.
    void showsDemoChanged();
    void statusTextChanged();
    void increasedContrastChanged();

protected:
    // Ctrl+W closes the window, Ctrl+M minimises it, Ctrl+Q quits.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createWindow();
    void applyPalette();
    void placeWindow();
    void saveFrameSoon();
    void saveFrame();
    void liveSessionsChanged();

    QQmlEngine& m_engine;
    UserDefaults& m_defaults;
    PreviewWindow& m_preview;
    std::unique_ptr<SceneFeed> m_demoFeed;
    SceneFeed* m_liveFeed = nullptr;
    QPointer<const DesktopAppearance> m_appearance;
    QObject* m_catalog;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<AppModel> m_model;
    QString m_page = QStringLiteral("appearance");
    std::optional<bool> m_demoOverride;
    bool m_showsDemo = true;
    // Moves and resizes come in bursts; the frame is written once they settle.
    QTimer m_frameSaver;
};

} // namespace qv
