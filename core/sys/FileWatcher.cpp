#include "core/sys/FileWatcher.h"

#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace qv {

namespace {

// Changes of content and of the tree; opening and reading are left out so that
// the readers' own reads never look like activity.
constexpr uint32_t watchMask = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

using Steady = std::chrono::steady_clock;

} // namespace

class FileWatcher::Engine {
public:
    Engine(UniqueFd inotify, UniqueFd wake, double latency, std::function<void()> onChange, MainQueue& queue)
        : m_inotify(std::move(inotify)), m_wake(std::move(wake)),
          m_latency(std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(latency))),
          m_onChange(std::move(onChange)), m_queue(queue)
    {
    }

    ~Engine() { stop(); }

    // Adds a watch on the folder and every folder below it. Symbolic links
    // inside the tree are not followed.
    void addTree(const std::string& folder)
    {
        const int wd = inotify_add_watch(m_inotify.get(), folder.c_str(), watchMask);
        if (wd < 0) {
            logWatchFailure(folder);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_folders[wd] = folder;
        }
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

    [[nodiscard]] size_t folderCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_folders.size();
    }

    void start()
    {
        m_thread = std::thread([this] { run(); });
    }

    void stop()
    {
        *m_alive = false; // main thread: drops reports already posted
        if (m_thread.joinable()) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(m_wake.get(), &one, sizeof one);
            m_thread.join();
        }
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
        if (!m_loggedWatchFailure.exchange(true))
            ALog::feed.error("Cannot watch {}: {}", folder, std::strerror(errno));
    }

    void run()
    {
        bool pending = false;
        // While a window is open, reports are held back until its end.
        bool windowOpen = false;
        Steady::time_point windowEnd{};
        for (;;) {
            int timeout = -1;
            if (windowOpen) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(windowEnd - Steady::now());
                timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
            }
            pollfd fds[2] = {{m_inotify.get(), POLLIN, 0}, {m_wake.get(), POLLIN, 0}};
            const int ready = ::poll(fds, 2, timeout);
            if (ready < 0 && errno != EINTR)
                return;
            if (fds[1].revents)
                return;
            if (ready > 0 && (fds[0].revents & POLLIN) && drainEvents())
                pending = true;
            const auto now = Steady::now();
            if (windowOpen && now < windowEnd)
                continue;
            windowOpen = pending;
            if (pending) {
                report();
                pending = false;
                windowEnd = now + m_latency;
            }
        }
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
            std::lock_guard lock(m_mutex);
            m_folders.erase(event.wd);
            return false;
        }
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && event.len > 0) {
            std::string parent;
            {
                std::lock_guard lock(m_mutex);
                const auto it = m_folders.find(event.wd);
                if (it != m_folders.end())
                    parent = it->second;
            }
            // Files may already be inside; they are covered by this report.
            if (!parent.empty())
                addTree(joinPath(parent, event.name));
        }
        return true;
    }

    void report()
    {
        m_queue.post([alive = m_alive, onChange = m_onChange] {
            if (*alive)
                onChange();
        });
    }

    UniqueFd m_inotify;
    UniqueFd m_wake;
    Steady::duration m_latency;
    std::function<void()> m_onChange;
    MainQueue& m_queue;
    // Read and written on the main thread only: by stop() and by the posted reports.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    mutable std::mutex m_mutex;
    std::unordered_map<int, std::string> m_folders;
    std::atomic<bool> m_loggedWatchFailure{false};
    std::thread m_thread;
};

std::unique_ptr<FileWatcher> FileWatcher::create(const std::vector<std::string>& paths, double latencySeconds,
                                                 std::function<void()> onChange, MainQueue& mainQueue)
{
    std::vector<std::string> existing;
    for (const auto& path : paths) {
        if (isDirectory(path))
            existing.push_back(path);
    }
    if (existing.empty())
        return nullptr;
    UniqueFd inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!inotify || !wake) {
        ALog::feed.error("Cannot start the file watcher: {}", std::strerror(errno));
        return nullptr;
    }
    auto engine = std::make_unique<Engine>(std::move(inotify), std::move(wake), latencySeconds, std::move(onChange), mainQueue);
    for (const auto& path : existing)
        engine->addTree(path);
    if (engine->folderCount() == 0)
        return nullptr;
    engine->start();
    return std::unique_ptr<FileWatcher>(new FileWatcher(std::move(engine)));
}

WatcherFactory FileWatcher::factory(MainQueue& mainQueue)
{
    return [&mainQueue](const std::vector<std::string>& paths, double latency, std::function<void()> onChange) {
        return std::unique_ptr<Watcher>(create(paths, latency, std::move(onChange), mainQueue));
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
