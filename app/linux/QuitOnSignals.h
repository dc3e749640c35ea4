#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace qv {

// Turns SIGTERM, SIGINT and SIGHUP into a clean quit of the event loop, so
// the model and the feed are torn down on the main thread.
class QuitOnSignals : public QObject {
    Q_OBJECT

public:
    // Blocks the signals for this thread and every thread started after it;
    // call first thing in main, before any thread exists.
    static void blockSignals();

    explicit QuitOnSignals(QObject* parent = nullptr);
    ~QuitOnSignals() override;

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace qv
