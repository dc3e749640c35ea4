#pragma once

#include "core/sys/Scheduler.h"
#include "core/sys/Watcher.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// Tells the feed that something changed under the agents' folders. Watches
// every folder below the given ones, including folders created later, and
// reports on the main thread: the first change after a quiet spell at once,
// the changes that follow within the latency together in one later report.
// Reads of the watched files (the readers' own) are not changes. It has no
// thread of its own: the main loop tells it when the kernel has news.
class FileWatcher final : public Watcher {
public:
    // Nothing when none of the paths exists or the kernel refuses the watch.
    [[nodiscard]] static std::unique_ptr<FileWatcher> create(const std::vector<std::string>& paths, double latencySeconds,
                                                             std::function<void()> onChange, Scheduler& scheduler,
                                                             ReadinessSource& readiness);

    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;
    ~FileWatcher() override;

    // After stop() nothing more is reported.
    void stop() override;

    // The folders being watched now (those that existed, and their subfolders).
    [[nodiscard]] size_t watchedFolderCount() const;

    // The factory the live feed uses: real watchers on the main loop.
    [[nodiscard]] static WatcherFactory factory(Scheduler& scheduler, ReadinessSource& readiness);

    class Engine;

private:
    explicit FileWatcher(std::unique_ptr<Engine> engine);

    std::unique_ptr<Engine> m_engine;
};

} // namespace qv
