#include "scene/qt/SceneTransition.h"

#include "scene/logic/Easing.h"
#include "scene/logic/Shimmer.h"

#include <algorithm>

namespace qv {

namespace {

// A critically damped spring has come within a thousandth of its target
// after this many of its responses.
constexpr double springSettles = 5.0 / 3.0;

} // namespace

SceneTransition::SceneTransition(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(Shimmer::frameIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SceneTransition::step);
}

void SceneTransition::setDuration(int milliseconds)
{
    if (milliseconds == m_duration)
        return;
    m_duration = std::max(0, milliseconds);
    Q_EMIT durationChanged();
}

void SceneTransition::setCurve(const QString& curve)
{
    if (curve == m_curve)
        return;
    m_curve = curve;
    Q_EMIT curveChanged();
}

void SceneTransition::restart()
{
    const bool wasRunning = m_timer.isActive();
    m_elapsed.start();
    m_timer.start();
    if (!wasRunning)
        Q_EMIT runningChanged();
    step();
}

qreal SceneTransition::along(double seconds) const
{
    const double duration = m_duration / 1000.0;
    if (m_curve == QLatin1String("spring"))
        return Easing::spring(seconds, duration, 1.0);
    return Easing::easeInOut(duration > 0 ? seconds / duration : 1);
}

qint64 SceneTransition::length() const
{
    return m_curve == QLatin1String("spring") ? static_cast<qint64>(m_duration * springSettles) : m_duration;
}

void SceneTransition::step()
{
    const qint64 elapsed = m_elapsed.elapsed();
    const bool over = elapsed >= length();
    const qreal progress = over ? 1 : along(static_cast<double>(elapsed) / 1000.0);
    if (progress != m_progress) {
        m_progress = progress;
        Q_EMIT progressChanged();
    }
    if (over) {
        m_timer.stop();
        Q_EMIT runningChanged();
    }
}

} // namespace qv
