#pragma once

#include "scene/qt/models/SceneFeed.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The date of the scene's few moving pictures (the progress bars' shimmer
// and the waiting border's breath), stepped by a 33 ms timer, so they are
// redrawn at most 30 times a second whatever the display's rate, and only
// while `running`: the views set it while such a picture is on screen.
// While the window draws frames anyway (a playing video), the clock steps as
// each of the video's frames arrives instead, so that a step and the video's
// frame are drawn as one frame rather than two; its timer then only stands in
// for frames that stop coming.
// While its date serves shimmering bands alone, the clock passes over the
// steps that would show no band: the band lies beyond its bar's end for
// 0.45 s of each 2.4 s sweep. The step that takes it beyond and the first of
// the next sweep come on the 33 ms beat as before.
class FrameClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whose clock: the feed's, so that tests and still pictures set the time.
    Q_PROPERTY(qv::SceneFeed* feed READ feed WRITE setFeed NOTIFY feedChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // Set while a video's frames come: frameComing() then steps the clock.
    Q_PROPERTY(bool ridesFrames READ ridesFrames WRITE setRidesFrames NOTIFY ridesFramesChanged)
    // Set while nothing but shimmering bands takes the date.
    Q_PROPERTY(bool bandsOnly READ bandsOnly WRITE setBandsOnly NOTIFY bandsOnlyChanged)
    // Seconds since 1970, updated at every step while running.
    Q_PROPERTY(double date READ date NOTIFY dateChanged)

public:
    explicit FrameClock(QObject* parent = nullptr);

    [[nodiscard]] SceneFeed* feed() const { return m_feed; }
    void setFeed(SceneFeed* feed);
    [[nodiscard]] bool running() const { return m_timer.isActive(); }
    void setRunning(bool running);
    [[nodiscard]] bool ridesFrames() const { return m_ridesFrames; }
    void setRidesFrames(bool rides);
    [[nodiscard]] bool bandsOnly() const { return m_bandsOnly; }
    void setBandsOnly(bool only);

    // A frame of the video is about to be drawn: steps the clock while it
    // rides the frames, at most 30 times a second over faster videos.
    Q_INVOKABLE void frameComing();
    [[nodiscard]] double date() const { return m_date; }
    // The steps of the beat the timer waits for its next step: more than one
    // only while the bands rest beyond their bars.
    [[nodiscard]] int stepsWaited() const { return m_timer.interval() / stepInterval(); }

Q_SIGNALS:
    void feedChanged();
    void runningChanged();
    void ridesFramesChanged();
    void bandsOnlyChanged();
    void dateChanged();

private:
    void step();
    void timerStep();
    [[nodiscard]] int stepInterval() const;
    void waitSteps(int steps);

    QPointer<SceneFeed> m_feed;
    bool m_ridesFrames = false;
    bool m_bandsOnly = false;
    QTimer m_timer;
    double m_date = 0;
};

} // namespace qv
