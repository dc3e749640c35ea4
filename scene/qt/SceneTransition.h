#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace qv {

// A short transition of the scene's cards (a text fading in, a header
// growing in, a bar gliding to its new length), stepped by the same 33 ms
// timer as the shimmer, so that it is drawn at most 30 times a second
// whatever the display's rate, and not at all once it is over. `progress`
// runs from 0 to 1 along its curve; it stands at 1 until restarted.
class SceneTransition : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Milliseconds; for a spring, its response (a period's length).
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    // "easeInOut", or "spring": critically damped, run until it has settled.
    Q_PROPERTY(QString curve READ curve WRITE setCurve NOTIFY curveChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit SceneTransition(QObject* parent = nullptr);

    [[nodiscard]] int duration() const { return m_duration; }
    void setDuration(int milliseconds);
    [[nodiscard]] const QString& curve() const { return m_curve; }
    void setCurve(const QString& curve);
    [[nodiscard]] qreal progress() const { return m_progress; }
    [[nodiscard]] bool running() const { return m_timer.isActive(); }

    // Starts again from 0.
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void durationChanged();
    void curveChanged();
    void progressChanged();
    void runningChanged();

private:
    void step();
    [[nodiscard]] qreal along(double seconds) const;
    // How long the transition runs, in milliseconds.
    [[nodiscard]] qint64 length() const;

    int m_duration = 400;
    QString m_curve = QStringLiteral("easeInOut");
    qreal m_progress = 1;
    QElapsedTimer m_elapsed;
    QTimer m_timer;
};

} // namespace qv
