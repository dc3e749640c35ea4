#pragma once

#include "core/sys/Files.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::crash {

// Saved reports of the application's crashes and hangs: small JSON files in
// ~/.quorvalent/diagnostics named by their time, so that name order is time
// order: 2025-03-04T05-06-07Z-crashes1-hangs0.json. A report is written where
// nothing else may run (a fatal-signal handler), so everything here after
// the writer is made calls only async-signal-safe functions and touches no
// memory but the writer's own.

enum class Kind { crash, hang };

// How many reports stay after each save: the newest by name.
inline constexpr size_t keptReports = 10;
inline constexpr size_t maxFrames = 64;

struct ReportFacts {
    Kind kind = Kind::crash;
    int signal = 0;            // the fatal signal of a crash
    double stalledFor = 0;     // seconds the main loop had not run, for a hang
    void* const* frames = nullptr;
    int frameCount = 0;
};

// The report's file name for a moment (seconds since 1970) and its kind,
// written into `out`; the length. Room for 64 bytes is always enough.
size_t reportName(double seconds, Kind kind, char* out, size_t capacity) noexcept;
[[nodiscard]] std::string reportName(double seconds, Kind kind);

// The word for a fatal signal, "SIGSEGV"; "signal" for any other.
[[nodiscard]] const char* signalName(int signal) noexcept;

// Writes reports into one folder. Made with everything a report needs
// (the folder's path, the version, a pipe for the backtrace's lines, its own
// buffers), so that write() needs nothing else. The folder and its parent
// are made (0700) by the first report: a run without one leaves no trace.
// One writer serves one thread at a time.
class ReportWriter {
public:
    // Throws std::system_error when the pipe cannot be made, and
    // std::length_error for a path too long to keep.
    ReportWriter(const std::string& folder, std::string_view version);
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Writes the report under a temporary name, flushes it and renames it
    // into place, so a half-written report is never seen; then keeps the
    // newest. False when the report could not be written. Async-signal-safe.
    bool write(const ReportFacts& facts) noexcept;

    // Removes all but the newest `count` reports. Async-signal-safe.
    void keepNewest(size_t count) noexcept;

    // The name of the last report written.
    [[nodiscard]] std::string_view lastName() const { return m_lastName.data(); }

private:
    struct Output;
    // The folder, made when missing; -1 when it cannot be opened.
    [[nodiscard]] int openFolder() const noexcept;
    void writeBody(Output& out, const ReportFacts& facts, double now) noexcept;
    void writeBacktrace(Output& out, const ReportFacts& facts) noexcept;
    void drainLines(Output& out, bool& first) noexcept;

    std::array<char, 4096> m_folder{};
    std::array<char, 4096> m_parent{};
    UniqueFd m_linesIn;  // backtrace_symbols_fd writes here...
    UniqueFd m_linesOut; // ...and the report reads it back to quote it
    std::array<char, 64> m_version{};
    std::array<char, 64> m_lastName{};
    std::array<char, 4096> m_lineBuffer{};
    std::array<char, 4096> m_outBuffer{};
    static constexpr size_t nameRoom = 96;
    static constexpr size_t listRoom = 256;
    std::array<std::array<char, nameRoom>, listRoom> m_names{};
    std::array<char, 8192> m_listing{};
};

} // namespace qv::crash
