#include "scene/qt/FrameClock.h"

#include "scene/logic/Shimmer.h"

namespace qv {

FrameClock::FrameClock(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(Shimmer::frameIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameClock::step);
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
        m_timer.start();
        step();
    } else {
        m_timer.stop();
    }
    Q_EMIT runningChanged();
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
