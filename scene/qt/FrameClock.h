#pragma once

#include "scene/qt/SceneFeed.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The date of the scene's few moving pictures (the progress bars' shimmer
// and the waiting border's breath), stepped by a 33 ms timer, so they are
// redrawn at most 30 times a second whatever the display's rate, and only
// while `running`: the views set it while such a picture is on screen.
class FrameClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whose clock: the feed's, so that tests and still pictures set the time.
    Q_PROPERTY(qv::SceneFeed* feed READ feed WRITE setFeed NOTIFY feedChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // Seconds since 1970, updated at every step while running.
    Q_PROPERTY(double date READ date NOTIFY dateChanged)

public:
    explicit FrameClock(QObject* parent = nullptr);

    [[nodiscard]] SceneFeed* feed() const { return m_feed; }
    void setFeed(SceneFeed* feed);
    [[nodiscard]] bool running() const { return m_timer.isActive(); }
    void setRunning(bool running);
    [[nodiscard]] double date() const { return m_date; }

Q_SIGNALS:
    void feedChanged();
    void runningChanged();
    void dateChanged();

private:
    void step();

    QPointer<SceneFeed> m_feed;
    QTimer m_timer;
    double m_date = 0;
};

} // namespace qv
