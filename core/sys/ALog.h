#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace qv::ALog {

// Every logger writes under this one subsystem, each with its own category.
inline constexpr std::string_view subsystem = "io.quorvalent.Quorvalent";

enum class Level { debug, info, error };

struct Entry {
    double at = 0; // seconds since 1970
    Level level = Level::info;
    std::string category;
    std::string message;
};

class Logger {
public:
    explicit constexpr Logger(std::string_view category) : m_category(category) {}

    void debug(std::string_view message) const { write(Level::debug, message); }
    void info(std::string_view message) const { write(Level::info, message); }
    void error(std::string_view message) const { write(Level::error, message); }

    template <typename... Args>
    void debug(fmt::format_string<Args...> format, Args&&... args) const
    {
        write(Level::debug, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    void info(fmt::format_string<Args...> format, Args&&... args) const
    {
        write(Level::info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    void error(fmt::format_string<Args...> format, Args&&... args) const
    {
        write(Level::error, fmt::format(format, std::forward<Args>(args)...));
    }

    [[nodiscard]] std::string_view category() const { return m_category; }

private:
    // Never fails as seen by the caller.
    void write(Level level, std::string_view message) const noexcept;

    std::string_view m_category;
};

inline constexpr Logger app{"app"};
inline constexpr Logger feed{"feed"};
inline constexpr Logger readers{"readers"};
inline constexpr Logger control{"control"};
inline constexpr Logger catalog{"catalog"};

// The entries of the last hour, oldest first, for the diagnostics report.
[[nodiscard]] std::vector<Entry> recent();

} // namespace qv::ALog
