#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <string_view>

namespace qv {

// Keeps the screen saver of the desktop that XDG_CURRENT_DESKTOP names
// running, so that its ActiveChanged reaches the application: the bus is
// asked to start it at first and again whenever it quits. GNOME's is a
// service of its own that quits each time GNOME Shell restarts and comes back
// only when asked for; in the meantime the shield would come and go unheard.
// A start that fails, or a screen saver that quits again soon, waits twice as
// long before the next try, so a screen saver that cannot stay (its shell
// gone) costs a handful of starts an hour. A name the bus cannot start is
// left alone until it appears by itself. Another desktop's screen saver is
// never started.
class ScreenSaverKeeper final : public QObject {
    Q_OBJECT

public:
    ScreenSaverKeeper(QDBusConnection session, std::string_view currentDesktop, QObject* parent = nullptr);

    // Starts the ones not running and follows them from then on.
    void keep();

    // The first pause before starting one that quit, and the longest.
    static constexpr int firstRetryMs = 1000;
    static constexpr int longestRetryMs = 300'000;
    // A screen saver that ran this long had a good run: the next start after
    // it quits comes after the first pause again.
    static constexpr qint64 goodRunMs = 60'000;

private:
    struct Kept {
        int retryMs = firstRetryMs;
        QElapsedTimer running; // since it last appeared
    };

    void start(const QString& service);
    void appeared(const QString& service);
    void vanished(const QString& service);
    void startLater(const QString& service);

    QDBusConnection m_session;
    QStringList m_services;
    std::map<QString, Kept> m_kept;
};

} // namespace qv
