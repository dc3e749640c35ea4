#pragma once

// Builders of Codex log lines for the reader's tests.

#include "core/sys/Clock.h"

#include <cmath>
#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test::codexlog {

// "2026-03-10T11:02:00.250Z"
inline std::string iso(double t)
{
    const double whole = std::floor(t);
    const long long days = static_cast<long long>(std::floor(whole / 86400));
    const long long second = static_cast<long long>(whole) - days * 86400;
    const LocalDate date = civilFromDays(days);
    const int millis = static_cast<int>(std::lround((t - whole) * 1000));
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", date.year, date.month, date.day, second / 3600,
                       second / 60 % 60, second % 60, millis);
}

inline std::string line(std::string_view type, double at, std::string_view payload)
{
    return fmt::format(R"({{"timestamp":"{}","type":"{}","payload":{}}})", iso(at), type, payload);
}

inline std::string head(std::string_view id, std::string_view cwd)
{
    return fmt::format(R"({{"timestamp":"2026-03-10T11:00:00.000Z","type":"session_meta","payload":{{"id":"{}","cwd":"{}"}}}})",
                       id, cwd);
}

inline std::string event(double at, std::string_view payload)
{
    return line("event_msg", at, payload);
}

inline std::string item(double at, std::string_view item)
{
    return event(at, fmt::format(R"({{"type":"item_completed","item":{}}})", item));
}

inline std::string response(double at, std::string_view payload)
{
    return line("response_item", at, payload);
}

inline std::string taskStarted(double at)
{
    return event(at, R"({"type":"task_started"})");
}

inline std::string taskComplete(double at)
{
    return event(at, R"({"type":"task_complete"})");
}

inline std::string assistant(double at, std::string_view text)
{
    return response(at, fmt::format(R"({{"type":"message","role":"assistant","content":[{{"type":"output_text","text":"{}"}}]}})", text));
}

inline std::string user(double at, std::string_view text)
{
    return response(at, fmt::format(R"({{"type":"message","role":"user","content":[{{"type":"input_text","text":"{}"}}]}})", text));
}

inline std::string functionCall(double at, std::string_view name)
{
    return response(at, fmt::format(R"({{"type":"function_call","name":"{}","arguments":"{{}}"}})", name));
}

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& each : lines)
        text += each + "\n";
    return text;
}

} // namespace qv::test::codexlog
