#include "scene/qt/models/FrameClock.h"

#include "scene/logic/Shimmer.h"

namespace qv {

FrameClock::FrameClock(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(Shimmer::frameIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::timerStep);
}

void FrameClock::setFeed(SceneFeed* feed)
{
    if (feed == m_feed)
        return;
    m_feed = feed;
    Q_EMIT feedChanged();
    step();
}

void FrameClock::setRunning(bool running)
{
    if (running == m_timer.isActive())
        return;
    if (running) {
        m_timer.start(stepInterval());
        step();
    } else {
        m_timer.stop();
    }
    Q_EMIT runningChanged();
}

// While riding, the timer waits two steps: frames of any video of 15 frames a
// second or more come before it, and it keeps the shimmer moving when they
// stop until the clock no longer rides them.
void FrameClock::setRidesFrames(bool rides)
{
    if (rides == m_ridesFrames)
        return;
    m_ridesFrames = rides;
    m_timer.setInterval(stepInterval());
    Q_EMIT ridesFramesChanged();
}

int FrameClock::stepInterval() const
{
    return m_ridesFrames ? 2 * Shimmer::frameIntervalMs : Shimmer::frameIntervalMs;
}

// Whatever else comes to take the date gets the next step on the beat.
void FrameClock::setBandsOnly(bool only)
{
    if (only == m_bandsOnly)
        return;
    m_bandsOnly = only;
    if (!only)
        waitSteps(1);
    Q_EMIT bandsOnlyChanged();
}

// A changed interval starts the timer afresh from now, which is a step's beat.
void FrameClock::waitSteps(int steps)
{
    const int interval = steps * stepInterval();
    if (m_timer.interval() != interval)
        m_timer.setInterval(interval);
}

void FrameClock::timerStep()
{
    step();
    const bool mayWait = m_bandsOnly && !m_ridesFrames;
    waitSteps(mayWait ? Shimmer::stepsToWait(m_date, Shimmer::frameIntervalMs / 1000.0) : 1);
}

// Stepping while the window prepares a frame (QQuickWindow::afterAnimating)
// would land in that frame but ask for another one after it: the step comes
// with the video's frame instead, before the window is asked to draw it. A
// little slack keeps every frame of a 30-frame video.
void FrameClock::frameComing()
{
    constexpr double slackSeconds = 0.005;
    if (!m_ridesFrames || !m_timer.isActive() || !m_feed)
        return;
    if (m_feed->clock().now() - m_date < Shimmer::frameIntervalMs / 1000.0 - slackSeconds)
        return;
    step();
    m_timer.start(stepInterval());
}

void FrameClock::step()
{
    if (!m_feed)
        return;
    const double now = m_feed->clock().now();
    if (now == m_date)
        return;
    m_date = now;
    Q_EMIT dateChanged();
}

} // namespace qv
