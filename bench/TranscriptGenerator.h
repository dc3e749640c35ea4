#pragma once

#include <cstdint>
#include <string>

namespace qv::bench {

// What a synthetic transcript looks like: turns of a prompt, tool calls with
// their results and prose, in the record shapes Claude Code writes, with
// assistant usage on every message, stamped evenly from `start` to `end`.
struct TranscriptShape {
    uint64_t bytes = 100'000'000; // about this many, in whole records
    double start = 0;             // seconds since 1970
    double end = 0;
    uint32_t seed = 1;
    std::string sessionId = "bench-session";
};

// Writes a new transcript; the bytes written.
uint64_t writeTranscript(const std::string& path, const TranscriptShape& shape);

// Appends a turn still in progress of about `bytes` bytes, stamped `at`; the bytes written.
uint64_t appendTurn(const std::string& path, uint64_t bytes, double at, uint32_t seed);

} // namespace qv::bench
