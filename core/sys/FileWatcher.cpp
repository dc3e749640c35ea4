#include "core/sys/FileWatcher.h"

#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace qv {

namespace {

// Changes of content and of the tree; opening and reading are left out so that
// the readers' own reads never look like activity.
constexpr uint32_t watchMask = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

class FileWatcher::Engine {
public:
    Engine(UniqueFd inotify, double latency, std::function<void()> onChange, Scheduler& scheduler)
        : m_inotify(std::move(inotify)), m_latency(latency), m_onChange(std::move(onChange)), m_scheduler(scheduler)
    {
    }

    // Adds a watch on the folder and every folder below it. Symbolic links
    // inside the tree are not followed.
    void addTree(const std::string& folder)
    {
        const int wd = inotify_add_watch(m_inotify.get(), folder.c_str(), watchMask);
        if (wd < 0) {
            logWatchFailure(folder);
            return;
        }
        m_folders[wd] = folder;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = joinPath(folder, name);
            if (entry->d_type == DT_DIR || (entry->d_type == DT_UNKNOWN && isPlainDirectory(child)))
                addTree(child);
        }
        ::closedir(dir);
    }

    [[nodiscard]] size_t folderCount() const { return m_folders.size(); }

    void start(ReadinessSource& readiness)
    {
        m_watch = readiness.watchReadable(m_inotify.get(), [this] { readable(); });
    }

    void stop()
    {
        m_watch.reset();
        m_window.reset();
        m_pending = false;
    }

private:
    static bool isPlainDirectory(const std::string& path)
    {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    void logWatchFailure(const std::string& folder)
    {
        // ENOSPC means the user's watch limit is used up; the feed still
        // rescans on its own schedule, so one line is enough.
        if (!m_loggedWatchFailure) {
            m_loggedWatchFailure = true;
            ALog::feed.error("Cannot watch {}: {}", folder, std::strerror(errno));
        }
    }

    void readable()
    {
        if (!drainEvents())
            return;
        // While a window is open, reports are held back until its end.
        if (m_window) {
            m_pending = true;
            return;
        }
        m_window = m_scheduler.repeat(m_latency, [this] { windowEnded(); });
        m_onChange();
    }

    void windowEnded()
    {
        if (!m_pending) {
            m_window.reset();
            return;
        }
        // The window runs on for the changes that follow this report.
        m_pending = false;
        m_onChange();
    }

    // Reads what the kernel queued; true when any of it counts as a change.
    bool drainEvents()
    {
        alignas(inotify_event) char buffer[16384];
        bool changed = false;
        for (;;) {
            const ssize_t length = ::read(m_inotify.get(), buffer, sizeof buffer);
            if (length <= 0)
                return changed;
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                changed |= handle(*event);
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    bool handle(const inotify_event& event)
    {
        if (event.mask & IN_Q_OVERFLOW)
            return true; // events were lost; something changed
        if (event.mask & IN_IGNORED) {
            m_folders.erase(event.wd);
            return false;
        }
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && event.len > 0) {
            const auto parent = m_folders.find(event.wd);
            // Files may already be inside; they are covered by this report.
            if (parent != m_folders.end())
                addTree(joinPath(parent->second, event.name));
        }
        return true;
    }

    UniqueFd m_inotify;
    double m_latency;
    std::function<void()> m_onChange;
    Scheduler& m_scheduler;
    std::unique_ptr<ReadWatch> m_watch;
    std::unique_ptr<Timer> m_window; // open while reports are held back
    bool m_pending = false;
    std::unordered_map<int, std::string> m_folders;
    bool m_loggedWatchFailure = false;
};

std::unique_ptr<FileWatcher> FileWatcher::create(const std::vector<std::string>& paths, double latencySeconds,
                                                 std::function<void()> onChange, Scheduler& scheduler,
                                                 ReadinessSource& readiness)
{
    std::vector<std::string> existing;
    for (const auto& path : paths) {
        if (isDirectory(path))
            existing.push_back(path);
    }
    if (existing.empty())
        return nullptr;
    UniqueFd inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify) {
        ALog::feed.error("Cannot start the file watcher: {}", std::strerror(errno));
        return nullptr;
    }
    auto engine = std::make_unique<Engine>(std::move(inotify), latencySeconds, std::move(onChange), scheduler);
    for (const auto& path : existing)
        engine->addTree(path);
    if (engine->folderCount() == 0)
        return nullptr;
    engine->start(readiness);
    return std::unique_ptr<FileWatcher>(new FileWatcher(std::move(engine)));
}

WatcherFactory FileWatcher::factory(Scheduler& scheduler, ReadinessSource& readiness)
{
    return [&scheduler, &readiness](const std::vector<std::string>& paths, double latency,
                                    std::function<void()> onChange) {
        return std::unique_ptr<Watcher>(create(paths, latency, std::move(onChange), scheduler, readiness));
    };
}

FileWatcher::FileWatcher(std::unique_ptr<Engine> engine) : m_engine(std::move(engine)) {}

FileWatcher::~FileWatcher() = default;

void FileWatcher::stop()
{
    m_engine->stop();
}

size_t FileWatcher::watchedFolderCount() const
{
    return m_engine->folderCount();
}

} // namespace qv
