#include "app/support/CrashReport.h"

#include "core/sys/Clock.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utf8proc.h>

namespace qv::crash {

namespace {

// Appends into a fixed buffer; what does not fit is dropped.
struct FixedText {
    char* out;
    size_t capacity;
    size_t used = 0;

    void add(std::string_view text) noexcept
    {
        for (const char c : text) {
            if (used < capacity)
                out[used++] = c;
        }
    }
    void number(uint64_t value, size_t width = 1) noexcept
    {
        char digits[20];
        size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (; width > count; --width)
            add("0");
        while (count > 0)
            add(std::string_view(&digits[--count], 1));
    }
};

// "2025-03-04T05:06:07Z" with `separator` between the time's fields.
void addTime(FixedText& text, double seconds, char separator) noexcept
{
    const auto whole = static_cast<long long>(seconds);
    long long days = whole / 86400;
    long long ofDay = whole % 86400;
    if (ofDay < 0) {
        ofDay += 86400;
        --days;
    }
    const LocalDate date = civilFromDays(days);
    const std::string_view sep(&separator, 1);
    text.number(static_cast<uint64_t>(date.year), 4);
    text.add("-");
    text.number(static_cast<uint64_t>(date.month), 2);
    text.add("-");
    text.number(static_cast<uint64_t>(date.day), 2);
    text.add("T");
    text.number(static_cast<uint64_t>(ofDay / 3600), 2);
    text.add(sep);
    text.number(static_cast<uint64_t>(ofDay / 60 % 60), 2);
    text.add(sep);
    text.number(static_cast<uint64_t>(ofDay % 60), 2);
    text.add("Z");
}

double wallNow() noexcept
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec);
}

bool isReportName(std::string_view name) noexcept
{
    return name.size() > 5 && name.ends_with(".json");
}

std::string_view temporaryName(Kind kind) noexcept
{
    // Not a report name, so a half-written file is never listed or kept.
    return kind == Kind::crash ? ".crash.tmp" : ".hang.tmp";
}

} // namespace

// Buffered writes to one descriptor; remembers a failure.
struct ReportWriter::Output {
    int fd;
    char* buffer;
    size_t capacity;
    size_t used = 0;
    bool failed = false;

    void flush() noexcept
    {
        size_t done = 0;
        while (done < used && !failed) {
            const ssize_t n = ::write(fd, buffer + done, used - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n < 0 && errno != EINTR)
                failed = true;
        }
        used = 0;
    }
    void put(char c) noexcept
    {
        if (used == capacity)
            flush();
        buffer[used++] = c;
    }
    void add(std::string_view text) noexcept
    {
        for (const char c : text)
            put(c);
    }
    void number(uint64_t value) noexcept
    {
        char digits[24];
        FixedText text{digits, sizeof digits};
        text.number(value);
        add(std::string_view(digits, text.used));
    }
    // A JSON string; bytes that are not UTF-8 become U+FFFD.
    void quoted(std::string_view bytes) noexcept
    {
        put('"');
        size_t at = 0;
        while (at < bytes.size()) {
            const auto c = static_cast<unsigned char>(bytes[at]);
            if (c < 0x80) {
                escaped(c);
                ++at;
                continue;
            }
            utf8proc_int32_t point = 0;
            const auto* start = reinterpret_cast<const utf8proc_uint8_t*>(bytes.data() + at);
            const utf8proc_ssize_t length = utf8proc_iterate(start, static_cast<utf8proc_ssize_t>(bytes.size() - at), &point);
            if (length <= 0) {
                add("\\ufffd");
                ++at;
            } else {
                add(bytes.substr(at, static_cast<size_t>(length)));
                at += static_cast<size_t>(length);
            }
        }
        put('"');
    }
    void escaped(unsigned char c) noexcept
    {
        static constexpr char hex[] = "0123456789abcdef";
        if (c == '"' || c == '\\') {
            put('\\');
            put(static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7f) {
            add("\\u00");
            put(hex[c >> 4]);
            put(hex[c & 0xf]);
        } else {
            put(static_cast<char>(c));
        }
    }
};

size_t reportName(double seconds, Kind kind, char* out, size_t capacity) noexcept
{
    FixedText text{out, capacity};
    addTime(text, seconds, '-');
    text.add(kind == Kind::crash ? "-crashes1-hangs0.json" : "-crashes0-hangs1.json");
    return text.used;
}

std::string reportName(double seconds, Kind kind)
{
    char name[64];
    return std::string(name, reportName(seconds, kind, name, sizeof name));
}

const char* signalName(int signal) noexcept
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
    }
}

ReportWriter::ReportWriter(const std::string& folder, std::string_view version)
{
    const std::string parent = parentFolder(folder);
    if (folder.size() >= m_folder.size() || parent.size() >= m_parent.size())
        throw std::length_error("the path of the reports' folder is too long: " + folder);
    folder.copy(m_folder.data(), folder.size());
    parent.copy(m_parent.data(), parent.size());
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throwSystemError(errno, "cannot make a pipe for the backtrace of", folder);
    m_linesOut = UniqueFd(ends[0]);
    m_linesIn = UniqueFd(ends[1]);
    FixedText text{m_version.data(), m_version.size() - 1};
    text.add(version);
}

int ReportWriter::openFolder() const noexcept
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    const int fd = ::open(m_folder.data(), flags);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    ::mkdir(m_parent.data(), 0700);
    ::mkdir(m_folder.data(), 0700);
    return ::open(m_folder.data(), flags);
}

bool ReportWriter::write(const ReportFacts& facts) noexcept
{
    const double now = wallNow();
    char* name = m_lastName.data();
    const size_t nameLength = reportName(now, facts.kind, name, m_lastName.size() - 1);
    name[nameLength] = '\0';
    char temporary[16] = {};
    FixedText{temporary, sizeof temporary - 1}.add(temporaryName(facts.kind));

    const int folder = openFolder();
    if (folder < 0)
        return false;
    const int fd = ::openat(folder, temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        ::close(folder);
        return false;
    }
    Output out{fd, m_outBuffer.data(), m_outBuffer.size()};
    writeBody(out, facts, now);
    out.flush();
    const bool written = !out.failed && ::fsync(fd) == 0;
    ::close(fd);
    const bool renamed = written && ::renameat(folder, temporary, folder, name) == 0;
    if (!renamed)
        ::unlinkat(folder, temporary, 0);
    ::close(folder);
    if (renamed)
        keepNewest(keptReports);
    return renamed;
}

void ReportWriter::writeBody(Output& out, const ReportFacts& facts, double now) noexcept
{
    char time[32];
    FixedText stamp{time, sizeof time};
    addTime(stamp, now, ':');
    out.add("{\n  \"kind\": ");
    out.quoted(facts.kind == Kind::crash ? "crash" : "hang");
    if (facts.kind == Kind::crash) {
        out.add(",\n  \"signal\": ");
        out.number(static_cast<uint64_t>(facts.signal));
        out.add(",\n  \"signalName\": ");
        out.quoted(signalName(facts.signal));
    } else {
        out.add(",\n  \"stalledFor\": ");
        out.number(static_cast<uint64_t>(facts.stalledFor));
    }
    out.add(",\n  \"time\": ");
    out.quoted(std::string_view(time, stamp.used));
    out.add(",\n  \"timestamp\": ");
    out.number(static_cast<uint64_t>(now));
    out.add(",\n  \"version\": ");
    out.quoted(m_version.data());
    out.add(",\n  \"pid\": ");
    out.number(static_cast<uint64_t>(::getpid()));
    out.add(",\n  \"backtrace\": [");
    writeBacktrace(out, facts);
    out.add("]\n}\n");
}

void ReportWriter::writeBacktrace(Output& out, const ReportFacts& facts) noexcept
{
    bool first = true;
    for (int i = 0; i < facts.frameCount; ++i) {
        // One frame at a time, so the pipe never fills.
        ::backtrace_symbols_fd(facts.frames + i, 1, m_linesIn.get());
        drainLines(out, first);
    }
}

void ReportWriter::drainLines(Output& out, bool& first) noexcept
{
    size_t used = 0;
    while (true) {
        const ssize_t n = ::read(m_linesOut.get(), m_lineBuffer.data() + used, m_lineBuffer.size() - used);
        if (n > 0)
            used += static_cast<size_t>(n);
        if (n == 0 || used == m_lineBuffer.size() || (n < 0 && errno != EINTR)) {
            // A line longer than the buffer keeps its beginning.
            if (used == m_lineBuffer.size())
                while (::read(m_linesOut.get(), m_lineBuffer.data(), m_lineBuffer.size()) > 0) {
                }
            break;
        }
    }
    std::string_view lines(m_lineBuffer.data(), used);
    while (!lines.empty()) {
        const size_t end = lines.find('\n');
        out.add(first ? "\n    " : ",\n    ");
        first = false;
        out.quoted(lines.substr(0, end));
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
}

void ReportWriter::keepNewest(size_t count) noexcept
{
    // A descriptor of its own, so that listing never moves another
    // writer's position in the folder.
    const int fd = ::open(m_folder.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    size_t found = 0;
    ssize_t n = 0;
    while ((n = ::getdents64(fd, m_listing.data(), m_listing.size())) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(m_listing.data() + at);
            const std::string_view name(entry->d_name);
            if (isReportName(name) && name.size() < nameRoom && found < listRoom) {
                FixedText{m_names[found].data(), nameRoom - 1}.add(name);
                m_names[found][name.size()] = '\0';
                ++found;
            }
            at += entry->d_reclen;
        }
    }
    while (found > count) {
        size_t oldest = 0;
        for (size_t i = 1; i < found; ++i) {
            if (std::string_view(m_names[i].data()) < std::string_view(m_names[oldest].data()))
                oldest = i;
        }
        ::unlinkat(fd, m_names[oldest].data(), 0);
        m_names[oldest] = m_names[--found];
    }
    ::close(fd);
}

} // namespace qv::crash
