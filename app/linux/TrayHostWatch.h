#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

namespace qv {

// Follows the desktop's tray host on the session bus: the StatusNotifier
// watcher (org.kde.StatusNotifierWatcher, kept by Plasma, by GNOME's
// AppIndicator extension and by other panels) with at least one host
// registered. Hosts come and go with the panel or the extension, so the
// watcher is followed for the life of the application. Every question is
// asked without waiting: a slow panel never holds the main thread.
class TrayHostWatch final : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        // A host is there: at the first answer, when one registers later,
        // and again each time the watcher itself comes back (a restarted
        // panel has forgotten the items it knew).
        std::function<void()> appeared;
        // The first answer found no host; later absences are not told.
        std::function<void()> absentAtStart;
    };

    TrayHostWatch(QDBusConnection session, Handlers handlers, QObject* parent = nullptr);

private Q_SLOTS:
    void hostRegistered();
    void hostUnregistered();

private:
    void ask();
    void answer(bool present);

    QDBusConnection m_session;
    Handlers m_handlers;
    bool m_present = false;
    bool m_answered = false;
    // Only the answer to the latest question counts.
    int m_question = 0;
};

} // namespace qv
