#pragma once

#include "core/readers/LineCutter.h"
#include "core/readers/LineDecoder.h"
#include "core/readers/MessageUsages.h"
#include "core/readers/TranscriptLine.h"
#include "core/readers/TranscriptSummary.h"
#include "core/sys/Clock.h"
#include "core/sys/Files.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qv::transcript {

// Files are read in pieces of at most this many bytes, and an unfinished line
// longer than this is never held (it counts by its size alone).
inline constexpr uint64_t chunkSize = 4 * 1024 * 1024;
inline constexpr uint64_t heldLineLimit = chunkSize;
static_assert(heldLineLimit >= usageLineLimit, "a line too long to hold must also be too long to count");

// The reading state of one transcript file.
struct Tail {
    uint64_t offset = 0; // how far the file has been read
    LineCutter partial{heldLineLimit, true}; // the line after the last line feed read
    // The unfinished line began before the kept window: when it ends it is
    // counted as the lines before the window are, and not kept.
    bool partialFromHead = false;
    std::deque<Line> lines;                  // the kept complete lines, oldest first
    uint64_t bytes = 0;                      // their sizes, line feeds not counted
    std::optional<FileStamp> stamp;          // the version of the file last processed
    std::optional<Parsed> parsed;
    MessageUsages usage;
    std::optional<double> usageDay; // start of the local day the session's usage was counted for

    // Forgets what was read (the file shrank or was replaced); the summary
    // and the usage stay.
    void restart();
};

// Reads the new bytes of transcript files into their tails.
class TailReader {
public:
    TailReader(uint64_t window, const Clock& clock) : m_window(window), m_clock(clock) {}

    // Reads what the file gained since the tail last read it. Whether the
    // caller must summarise again.
    bool read(const std::string& path, Tail& tail);

    [[nodiscard]] LineDecoder& decoder() { return m_decoder; }
    // Bytes read from files so far, for the benchmarks and the tests.
    [[nodiscard]] uint64_t bytesRead() const { return m_bytesRead; }

private:
    // Counts today's usage in the part of a large file before the kept window;
    // the line the window cuts is left unfinished in the tail.
    void backfillUsage(int fd, const std::string& path, uint64_t limit, Tail& tail);
    void noteHeadLine(std::string_view line, std::string_view todayKey, Tail& tail);
    [[nodiscard]] std::string todayKey() const;
    void append(CutLine&& cut, Tail& tail);
    // Drops the oldest lines beyond the window; a dropped line not yet counted
    // for usage is counted on its way out.
    void trim(Tail& tail, size_t& unnoted);
    void noteKept(Tail& tail, size_t unnoted);
    char* chunk();
    // The usage of a line, parsed in place when it lies in the chunk.
    std::optional<NotedUsage> usageOf(std::string_view line, double now);

    uint64_t m_window;
    const Clock& m_clock;
    LineDecoder m_decoder;
    std::vector<char> m_chunk;
    uint64_t m_bytesRead = 0;
};

} // namespace qv::transcript
