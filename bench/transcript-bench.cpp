// Measures the transcript reader on large synthetic transcripts generated
// under /tmp at run time:
//   transcript-bench [--files N] [--size-mb M] [--days D] [--append-kb K] [--repeat R] [--cold-cache] [--keep]
// Reports the first scan of a new reader (bytes read, seconds, MB/s, peak RSS;
// the best and the median of R readers), one scan after
// appending to one transcript, and current() over the scanned sessions.
// --days 0 (the default) stamps every record today, so that every line of
// every head is counted for usage: the reader's slowest case. --cold-cache
// also evicts the files from the page cache before the first scan.

#include "bench/TranscriptGenerator.h"
#include "core/readers/TranscriptScanner.h"
#include "core/sys/Clock.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

struct Options {
    int files = 10;
    uint64_t sizeMB = 100;
    double days = 0;
    uint64_t appendKB = 50;
    int repeat = 5;
    bool coldCache = false;
    bool keep = false;
};

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&] {
            if (i + 1 >= argc) {
                fmt::print(stderr, "{} needs a value\n", arg);
                std::exit(2);
            }
            return std::string(argv[++i]);
        };
        if (arg == "--files")
            options.files = std::stoi(next());
        else if (arg == "--size-mb")
            options.sizeMB = std::stoull(next());
        else if (arg == "--days")
            options.days = std::stod(next());
        else if (arg == "--append-kb")
            options.appendKB = std::stoull(next());
        else if (arg == "--repeat")
            options.repeat = std::max(1, std::stoi(next()));
        else if (arg == "--cold-cache")
            options.coldCache = true;
        else if (arg == "--keep")
            options.keep = true;
        else {
            fmt::print(stderr, "usage: transcript-bench [--files N] [--size-mb M] [--days D] [--append-kb K] "
                               "[--repeat R] [--cold-cache] [--keep]\n");
            std::exit(2);
        }
    }
    return options;
}

double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Time on this thread's CPU: steadier than the wall clock on a shared machine.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void evict(const std::string& path)
{
    qv::UniqueFd fd = qv::openFile(path, O_RDONLY);
    ::fdatasync(fd.get());
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    std::string root = (std::filesystem::temp_directory_path() / "qv-transcript-bench-XXXXXX").string();
    if (!::mkdtemp(root.data())) {
        fmt::print(stderr, "cannot create a folder under {}\n", std::filesystem::temp_directory_path().string());
        return 1;
    }
    const std::string projects = qv::TranscriptScanner::projectsFolderIn(root);
    const std::string folder = qv::joinPath(projects, "-home-bench-src-app");
    std::filesystem::create_directories(folder);

    qv::SystemClock clock;
    const double now = clock.now();
    const double start = options.days > 0 ? now - options.days * 86400 : clock.startOfLocalDay(now) + 1;
    std::vector<std::string> paths;
    uint64_t total = 0;
    fmt::print("generating {} transcripts of {} MB in {}\n", options.files, options.sizeMB, root);
    for (int i = 0; i < options.files; ++i) {
        paths.push_back(qv::joinPath(folder, fmt::format("session-{:02}.jsonl", i)));
        qv::bench::TranscriptShape shape;
        shape.bytes = options.sizeMB * 1'000'000;
        shape.start = start;
        shape.end = now - 60;
        shape.seed = static_cast<uint32_t>(i + 1);
        shape.sessionId = fmt::format("session-{:02}", i);
        total += qv::bench::writeTranscript(paths.back(), shape);
    }
    const double rssBefore = peakRssMB();
    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::unique_ptr<qv::TranscriptScanner> scanner;
    std::vector<qv::AgentSession> sessions;
    for (int round = 0; round < options.repeat; ++round) {
        if (options.coldCache) {
            for (const std::string& path : paths)
                evict(path);
        }
        scanner = std::make_unique<qv::TranscriptScanner>(projects, clock);
        const double t0 = seconds();
        const double c0 = cpuSeconds();
        sessions = scanner->scan();
        cpuTimes.push_back(cpuSeconds() - c0);
        times.push_back(seconds() - t0);
    }
    const double first = times.front();
    const double firstCpu = cpuTimes.front();
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const uint64_t coldBytes = scanner->bytesRead();
    const auto rate = [&](double elapsed) { return static_cast<double>(coldBytes) / 1e6 / elapsed; };
    const auto median = [](const std::vector<double>& values) { return values[values.size() / 2]; };
    fmt::print("cold scan of {} transcripts ({} sessions): {} of {} bytes read\n", paths.size(), sessions.size(), coldBytes,
               total);
    fmt::print("  wall: best {:.3f} s ({:.0f} MB/s), median {:.3f} s ({:.0f} MB/s) of {} new readers; "
               "the process's first {:.3f} s ({:.0f} MB/s)\n",
               times.front(), rate(times.front()), median(times), rate(median(times)), times.size(), first, rate(first));
    fmt::print("  cpu:  best {:.3f} s ({:.0f} MB/s), median {:.3f} s ({:.0f} MB/s); the process's first {:.3f} s ({:.0f} MB/s)\n",
               cpuTimes.front(), rate(cpuTimes.front()), median(cpuTimes), rate(median(cpuTimes)), firstCpu, rate(firstCpu));
    fmt::print("  peak RSS {:.0f} MB (before the scans {:.0f} MB)\n", peakRssMB(), rssBefore);

    const uint64_t appended = qv::bench::appendTurn(paths[0], options.appendKB * 1000, clock.now(), 9999);
    double t0 = seconds();
    sessions = scanner->scan();
    double elapsed = seconds() - t0;
    fmt::print("incremental scan after appending {} bytes to one transcript: {} bytes read in {:.3f} ms\n", appended,
               scanner->bytesRead() - coldBytes, elapsed * 1e3);

    constexpr int rounds = 1000;
    size_t reported = 0;
    t0 = seconds();
    for (int i = 0; i < rounds; ++i)
        reported += scanner->current()->size();
    elapsed = seconds() - t0;
    fmt::print("current() with {} sessions: {:.1f} us per call\n", reported / rounds, elapsed / rounds * 1e6);

    if (!options.keep)
        std::filesystem::remove_all(root);
    return 0;
}
