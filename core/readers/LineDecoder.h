#pragma once

#include "core/readers/MessageUsages.h"
#include "core/readers/TranscriptRecord.h"

#include <memory>
#include <optional>
#include <string_view>

namespace qv::transcript {

struct DecodedLine {
    std::optional<LineRecord> record; // absent when the line is not a JSON object
    std::optional<NotedUsage> usage;  // absent when the line carries none
};

// Bytes followed by at least `padding` more readable bytes (whatever they
// hold), which the parser may read past the end: such bytes are parsed where
// they lie instead of being copied first.
struct PaddedLine {
    static constexpr size_t padding = 64;
    std::string_view bytes;
};

// Parses transcript lines, each in one pass, into the compact records the
// reader keeps. Holds the parser's buffers between lines.
class LineDecoder {
public:
    LineDecoder();
    LineDecoder(const LineDecoder&) = delete;
    LineDecoder& operator=(const LineDecoder&) = delete;
    ~LineDecoder();

    // The usage of an assistant line that is no side chain; `now` stands in
    // for a missing or unreadable time stamp.
    [[nodiscard]] std::optional<NotedUsage> usage(std::string_view line, double now);
    [[nodiscard]] std::optional<NotedUsage> usage(PaddedLine line, double now);

    // The record; nothing when the line is not a JSON object.
    [[nodiscard]] std::optional<LineRecord> record(std::string_view line);

    // The record and the usage, from one parse.
    [[nodiscard]] DecodedLine recordAndUsage(std::string_view line, double now);

private:
    DecodedLine decode(std::string_view line, std::optional<double> usageNow);

    struct Parser;
    std::unique_ptr<Parser> m_parser;
};

} // namespace qv::transcript
