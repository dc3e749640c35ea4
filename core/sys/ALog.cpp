#include "core/sys/ALog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

namespace qv::ALog {

namespace {

// The diagnostics report shows an hour; the cap bounds memory if something
// logs in a loop.
constexpr double recentSpan = 3600;
constexpr size_t recentCap = 20000;

class Recent {
public:
    void add(Entry entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
        prune(m_entries.back().at);
    }

    std::vector<Entry> snapshot(double now)
    {
        std::lock_guard lock(m_mutex);
        prune(now);
        return {m_entries.begin(), m_entries.end()};
    }

private:
    void prune(double now)
    {
        while (!m_entries.empty() && (m_entries.size() > recentCap || now - m_entries.front().at > recentSpan))
            m_entries.pop_front();
    }

    std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

Recent& recentEntries()
{
    static Recent instance;
    return instance;
}

double wallNow()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool journalAvailable()
{
    static const bool available = ::access("/run/systemd/journal/socket", W_OK) == 0;
    return available;
}

// Debug lines come every tick; without a journal to filter them they are
// printed only on request.
bool debugToStderr()
{
    static const bool wanted = std::getenv("QUORVALENT_LOG_DEBUG") != nullptr;
    return wanted;
}

int priorityOf(Level level)
{
    switch (level) {
    case Level::debug: return LOG_DEBUG;
    case Level::info: return LOG_INFO;
    case Level::error: return LOG_ERR;
    }
    return LOG_INFO;
}

const char* nameOf(Level level)
{
    switch (level) {
    case Level::debug: return "debug";
    case Level::info: return "info";
    case Level::error: return "error";
    }
    return "info";
}

void toSystemLog(Level level, std::string_view category, std::string_view message)
{
    const int length = static_cast<int>(message.size());
    if (journalAvailable() &&
        sd_journal_send("MESSAGE=%.*s", length, message.data(), "PRIORITY=%d", priorityOf(level),
                        "SYSLOG_IDENTIFIER=quorvalent", "QUORVALENT_SUBSYSTEM=%.*s",
                        static_cast<int>(subsystem.size()), subsystem.data(), "QUORVALENT_CATEGORY=%.*s",
                        static_cast<int>(category.size()), category.data(), nullptr) == 0)
        return;
    if (level == Level::debug && !debugToStderr())
        return;
    std::fprintf(stderr, "quorvalent[%.*s] %s: %.*s\n", static_cast<int>(category.size()), category.data(),
                 nameOf(level), length, message.data());
}

} // namespace

void Logger::write(Level level, std::string_view message) const noexcept
{
    try {
        toSystemLog(level, m_category, message);
        recentEntries().add(Entry{wallNow(), level, std::string(m_category), std::string(message)});
    } catch (...) {
        // Running out of memory while logging must not take the caller down.
    }
}

std::vector<Entry> recent()
{
    return recentEntries().snapshot(wallNow());
}

} // namespace qv::ALog
