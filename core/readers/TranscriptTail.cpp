#include "core/readers/TranscriptTail.h"

#include "core/sys/IsoTime.h"

#include <algorithm>
#include <fcntl.h>
#include <system_error>

namespace qv::transcript {

namespace {

// The key before a record's time stamp, and the shortest line that can hold
// one with a whole time stamp after it.
constexpr BytePattern timestampKey{"\"timestamp\":\"", 9};
constexpr size_t shortestStampedLine = 41;

} // namespace

void Tail::restart()
{
    offset = 0;
    partial.clear();
    partialFromHead = false;
    lines.clear();
    bytes = 0;
}

char* TailReader::chunk()
{
    // The padding lets the parser read lines where they lie in the chunk.
    if (m_chunk.empty())
        m_chunk.resize(chunkSize + PaddedLine::padding);
    return m_chunk.data();
}

std::optional<NotedUsage> TailReader::usageOf(std::string_view line, double now)
{
    const char* begin = m_chunk.data();
    if (line.data() >= begin && line.data() + line.size() <= begin + chunkSize)
        return m_decoder.usage(PaddedLine{line}, now);
    return m_decoder.usage(line, now);
}

bool TailReader::read(const std::string& path, Tail& tail)
{
    RegularFile file;
    try {
        file = openRegularFile(path);
    } catch (const std::system_error&) {
        return false;
    }
    const UniqueFd& fd = file.fd;
    const uint64_t size = file.size;
    if (size < tail.offset)
        tail.restart();
    if (size == tail.offset)
        return !tail.parsed;

    uint64_t start = tail.offset;
    if (tail.offset == 0 && size > m_window) {
        start = size - m_window;
        backfillUsage(fd.get(), path, start, tail);
    }

    size_t unnoted = 0; // lines at the back of the tail not yet counted for usage
    bool readSome = false;
    uint64_t position = start;
    try {
        for (;;) {
            const size_t got = readAt(fd.get(), chunk(), chunkSize, static_cast<int64_t>(position), path);
            if (got == 0)
                break;
            readSome = true;
            m_bytesRead += got;
            position += got;
            tail.offset = position;
            tail.partial.feed(std::string_view(chunk(), got), [&](CutLine&& cut) {
                if (std::exchange(tail.partialFromHead, false)) {
                    if (!cut.oversized)
                        noteHeadLine(cut.bytes, todayKey(), tail);
                    return;
                }
                if (cut.size == 0)
                    return;
                append(std::move(cut), tail);
                ++unnoted;
            });
            trim(tail, unnoted);
            if (got < chunkSize)
                break;
        }
    } catch (const std::system_error&) {
        // What was read before the failure stands.
    }
    if (!readSome)
        return false;
    noteKept(tail, unnoted);
    return true;
}

void TailReader::append(CutLine&& cut, Tail& tail)
{
    if (cut.oversized)
        tail.lines.emplace_back(cut.size, std::move(cut.resultIds));
    else
        tail.lines.emplace_back(cut.bytes);
    tail.bytes += cut.size;
}

void TailReader::trim(Tail& tail, size_t& unnoted)
{
    const double now = m_clock.now();
    while (tail.bytes > m_window && tail.lines.size() > 1) {
        Line& oldest = tail.lines.front();
        if (unnoted == tail.lines.size()) {
            --unnoted;
            if (!oldest.parsed() && mayCarryUsage(oldest.bytes())) {
                if (auto noted = m_decoder.usage(oldest.bytes(), now))
                    tail.usage.note(std::move(*noted));
            }
        }
        tail.bytes -= oldest.size();
        tail.lines.pop_front();
    }
}

void TailReader::noteKept(Tail& tail, size_t unnoted)
{
    // A kept line with usage is parsed once, for its usage and its record together.
    const double now = m_clock.now();
    for (size_t i = tail.lines.size() - unnoted; i < tail.lines.size(); ++i) {
        Line& line = tail.lines[i];
        if (line.parsed() || !mayCarryUsage(line.bytes()))
            continue;
        DecodedLine decoded = m_decoder.recordAndUsage(line.bytes(), now);
        if (decoded.usage)
            tail.usage.note(std::move(*decoded.usage));
        line.setRecord(std::move(decoded.record));
    }
}

std::string TailReader::todayKey() const
{
    return internetDateTimeText(m_clock.startOfLocalDay(m_clock.now()));
}

void TailReader::backfillUsage(int fd, const std::string& path, uint64_t limit, Tail& tail)
{
    const std::string todayKey = this->todayKey();
    // Lines too long to count are passed over unheld.
    LineCutter cutter(usageLineLimit - 1, false);
    uint64_t position = 0;
    while (position < limit) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(limit - position, chunkSize));
        size_t got = 0;
        try {
            got = readAt(fd, chunk(), want, static_cast<int64_t>(position), path);
        } catch (const std::system_error&) {
            break;
        }
        if (got == 0)
            break;
        m_bytesRead += got;
        position += got;
        cutter.feed(std::string_view(chunk(), got), [&](CutLine&& cut) {
            if (!cut.oversized)
                noteHeadLine(cut.bytes, todayKey, tail);
        });
    }
    // What the cutter still holds begins the line the window cuts. Joined with
    // the window's first piece it is counted once, as a line of the head.
    tail.partialFromHead = true;
    if (position == limit)
        tail.partial.carryOn(std::move(cutter));
}

void TailReader::noteHeadLine(std::string_view line, std::string_view todayKey, Tail& tail)
{
    if (line.size() < shortestStampedLine)
        return;
    const size_t key = findPattern(line, timestampKey);
    if (key == std::string_view::npos)
        return;
    // Stamps and the key are UTC texts of one form, so byte order is time order.
    if (line.substr(key + timestampKey.bytes.size(), todayKey.size()) < todayKey)
        return;
    if (!mayCarryUsage(line))
        return;
    if (auto noted = usageOf(line, m_clock.now()))
        tail.usage.note(std::move(*noted));
}

} // namespace qv::transcript
