// The Claude Code transcript reader on arbitrary bytes: every line through the
// line decoder, then the bytes as a transcript that grows in two writes, read
// into a wide window and into one so narrow that lines leave it (and are
// counted for usage on their way out), summarised and counted as the scanner
// does.

#include "core/readers/JsonLines.h"
#include "core/readers/TranscriptScanner.h"
#include "core/readers/TranscriptTail.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <cstdlib>

namespace {

using namespace qv;
using namespace qv::transcript;

// 2026-03-04T10:00:00Z, the day of the transcript fixtures, so that their
// records count as today's.
constexpr double now = 1772618400.0;
constexpr uint64_t narrowWindow = 512;

const test::ManualClock& fixedClock()
{
    static const test::ManualClock clock(now);
    return clock;
}

// The tail reader keeps both of its parse paths (record with usage, usage
// alone) and counts a line by whichever reaches it first, so the two must
// agree.
void decodeLines(std::string_view bytes)
{
    static LineDecoder decoder;
    for (const std::string_view line : splitLines(bytes)) {
        DecodedLine both = decoder.recordAndUsage(line, now);
        const auto usage = decoder.usage(line, now);
        if (usage.has_value() != both.usage.has_value())
            std::abort();
        if (usage && (usage->key != both.usage->key || usage->usage != both.usage->usage))
            std::abort();
        (void)decoder.record(line);
        std::string padded(line);
        padded.append(PaddedLine::padding, ' ');
        (void)decoder.usage(PaddedLine{std::string_view(padded).substr(0, line.size())}, now);
    }
}

void summarise(TailReader& reader, Tail& tail)
{
    tail.parsed = summarize(tail.lines, now, "-home-ann-src-app", "session-1", reader.decoder());
    if (tail.parsed) {
        (void)tail.parsed->session(now + 5);
        (void)tail.parsed->approvalAsk(now + 600);
    }
    (void)tail.usage.usageToday(fixedClock().startOfLocalDay(now));
}

void readGrowing(TailReader& reader, const test::TempDir& folder, std::string_view bytes)
{
    Tail tail;
    const std::string path = folder / "session-1.jsonl";
    const size_t half = bytes.size() / 2;
    fuzz::writeNewFile(path, bytes.substr(0, half));
    if (reader.read(path, tail))
        summarise(reader, tail);
    fuzz::appendToFile(path, bytes.substr(half));
    if (reader.read(path, tail))
        summarise(reader, tail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const test::TempDir folder;
    static TailReader wide(TranscriptScanner::defaultWindow, fixedClock());
    static TailReader narrow(narrowWindow, fixedClock());
    const std::string_view bytes = fuzz::asText(data, size);
    decodeLines(bytes);
    readGrowing(wide, folder, bytes);
    readGrowing(narrow, folder, bytes);
    return 0;
}
