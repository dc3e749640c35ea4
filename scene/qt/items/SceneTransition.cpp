#include "scene/qt/items/SceneTransition.h"

#include "core/sys/Clock.h"
#include "scene/logic/Shimmer.h"

#include <algorithm>

namespace qv {

namespace {

const Clock* testClock = nullptr;

QElapsedTimer& steadyClock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer;
}

} // namespace

SceneTransition::SceneTransition(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(Shimmer::frameIntervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SceneTransition::step);
}

void SceneTransition::runBy(const Clock* clock) { testClock = clock; }

double SceneTransition::seconds()
{
    return testClock ? testClock->now() : static_cast<double>(steadyClock().nsecsElapsed()) / 1e9;
}

void SceneTransition::setMotion(const QString& name)
{
    if (name == m_motion)
        return;
    m_motion = name;
    if (const auto shape = SceneMotion::named(name.toStdString()))
        m_shape = *shape;
    Q_EMIT curveChanged();
    Q_EMIT durationChanged();
}

void SceneTransition::setDuration(int milliseconds)
{
    const double value = std::max(0, milliseconds) / 1000.0;
    if (value == m_shape.seconds)
        return;
    m_shape.seconds = value;
    Q_EMIT durationChanged();
}

QString SceneTransition::curve() const
{
    return m_shape.kind == SceneMotion::Curve::Kind::spring ? QStringLiteral("spring") : QStringLiteral("easeInOut");
}

void SceneTransition::setCurve(const QString& curve)
{
    const auto kind = curve == QLatin1String("spring") ? SceneMotion::Curve::Kind::spring
                                                       : SceneMotion::Curve::Kind::easeInOut;
    if (kind == m_shape.kind)
        return;
    m_shape.kind = kind;
    Q_EMIT curveChanged();
}

void SceneTransition::restart()
{
    const bool wasRunning = m_timer.isActive();
    m_startedAt = seconds();
    m_timer.start();
    if (!wasRunning)
        Q_EMIT runningChanged();
    step();
}

void SceneTransition::step()
{
    const double elapsed = seconds() - m_startedAt;
    // A microsecond short of the end is the end: clock readings are sums.
    const bool over = elapsed >= m_shape.length() - 1e-6;
    const qreal progress = over ? 1 : m_shape.along(elapsed);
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
