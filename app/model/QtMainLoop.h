#pragma once

#include "core/sys/Scheduler.h"

#include <QObject>

namespace qv {

// Runs the core's timers, descriptor watches and posted work on Qt's event
// loop, so the feed and its file watcher live on the main thread beside the
// windows.
class QtMainLoop final : public Scheduler, public MainQueue, public ReadinessSource {
public:
    QtMainLoop();
    ~QtMainLoop() override;

    [[nodiscard]] std::unique_ptr<Timer> repeat(double intervalSeconds, std::function<void()> action) override;
    [[nodiscard]] std::unique_ptr<ReadWatch> watchReadable(int fd, std::function<void()> action) override;
    // Safe from any thread; the work runs on the thread that made the loop.
    void post(std::function<void()> work) override;

private:
    QObject m_context;
};

} // namespace qv
