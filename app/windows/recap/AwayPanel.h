#pragma once

#include "app/linux/ClickMonitor.h"
#include "app/model/Recap.h"
#include "app/windows/recap/RecapCard.h"
#include "core/sys/Clock.h"
#include "core/sys/Scheduler.h"
#include "scene/logic/SceneGeometry.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace qv {

class DesktopAppearance;

// The recap card: a small frameless window near the top right corner of the
// primary screen that floats above other windows and never takes the focus.
// It fades in, and goes by itself after a while, on a click in another
// application (where the platform reports such clicks), when the user turns
// from this application to another, on a click on it, or on close(). A click
// in a window of this application, or the focus moving between its windows,
// leaves it. Each show builds a fresh window.
// It is black on a dark desktop and white on a light one, and recolours
// itself when the desktop switches.
class AwayPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application has one recap panel")

public:
    struct Services {
        Scheduler* scheduler = nullptr; // runs the auto-close
        const Clock* clock = nullptr;   // the moment finish times are told from
        const DesktopAppearance* appearance = nullptr; // light without one
    };

    AwayPanel(QQmlEngine& engine, Services services, QObject* parent = nullptr);
    ~AwayPanel() override;

    // Closes any card shown, then shows one for the recap: near the top right
    // corner of the primary screen, or under the anchor (desktop coordinates).
    void show(const Recap& recap, const std::optional<SceneRect>& anchor = std::nullopt);
    // Fades the card out; harmless when none is shown.
    Q_INVOKABLE void close();

    // The card shown now, if any; for tests and screenshots.
    [[nodiscard]] QQuickWindow* window() const { return m_window.get(); }
    [[nodiscard]] bool hearsClicks() const { return m_clicks != nullptr; }
    // How many presses the card has heard of and judged while shown.
    [[nodiscard]] int pressesJudged() const { return m_pressesJudged; }

private:
    void pressed(const ClickMonitor::Stack& underPointer);
    void applicationStateChanged(Qt::ApplicationState state);
    void focusSettled();
    [[nodiscard]] std::unique_ptr<QQuickWindow> createWindow(const RecapCard& card);
    [[nodiscard]] bool dark() const;
    void recolour();
    void orderOutLater(std::unique_ptr<QQuickWindow> window);

    QQmlEngine& m_engine;
    Services m_services;
    std::unique_ptr<QQuickWindow> m_window;
    // What the card shown says, to draw it again in the other colours.
    std::optional<RecapCard> m_card;
    std::unique_ptr<ClickMonitor> m_clicks;
    std::unique_ptr<Timer> m_hideWork;
    // Runs while the application is without the focus and a card is shown.
    QTimer m_turnedAway;
    // Closed cards while they fade out.
    std::vector<std::unique_ptr<QQuickWindow>> m_leaving;
    int m_pressesJudged = 0;
};

} // namespace qv
