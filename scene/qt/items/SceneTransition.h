#pragma once

#include "scene/logic/SceneMotion.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace qv {

class Clock;

// A short transition of the scene (a text fading in, a header growing in, a
// bar gliding to its new length, one layout giving way to another), stepped
// by the same 33 ms timer as the shimmer, so that it is drawn at most 30
// times a second whatever the display's rate, and not at all once it is
// over. `progress` runs from 0 to 1 along its curve; it stands at 1 until
// restarted.
class SceneTransition : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // One of the scene's named transitions ("layoutChange", "focusChange",
    // ...): its curve and length, in place of `duration` and `curve`.
    Q_PROPERTY(QString motion READ motion WRITE setMotion NOTIFY curveChanged)
    // Milliseconds; for a spring, its response (a period's length).
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    // "easeInOut", or "spring": critically damped, run until it has settled.
    Q_PROPERTY(QString curve READ curve WRITE setCurve NOTIFY curveChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit SceneTransition(QObject* parent = nullptr);

    [[nodiscard]] const QString& motion() const { return m_motion; }
    void setMotion(const QString& name);
    [[nodiscard]] int duration() const { return static_cast<int>(m_shape.seconds * 1000); }
    void setDuration(int milliseconds);
    [[nodiscard]] QString curve() const;
    void setCurve(const QString& curve);
    [[nodiscard]] qreal progress() const { return m_progress; }
    [[nodiscard]] bool running() const { return m_timer.isActive(); }

    // Starts again from 0.
    Q_INVOKABLE void restart();

    // Tests run every transition by the clock they set (its seconds), and
    // step them by hand; nullptr goes back to the steady clock.
    static void runBy(const Clock* clock);
    // Seconds on the clock the transitions run by.
    [[nodiscard]] static double seconds();

Q_SIGNALS:
    void durationChanged();
    void curveChanged();
    void progressChanged();
    void runningChanged();

private:
    void step();

    QString m_motion;
    SceneMotion::Curve m_shape{SceneMotion::Curve::Kind::easeInOut, 0.4};
    qreal m_progress = 1;
    double m_startedAt = 0;
    QTimer m_timer;
};

} // namespace qv
