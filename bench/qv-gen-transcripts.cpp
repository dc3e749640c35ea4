// Writes large synthetic Claude Code transcripts into a home folder, for
// running qv-scan or the application against them:
//   qv-gen-transcripts --home DIR [--files N] [--size-mb M] [--days D]
// Records are stamped evenly over the last D days (default 1), ending a
// minute ago.

#include "bench/TranscriptGenerator.h"
#include "core/readers/TranscriptScanner.h"
#include "core/sys/Clock.h"
#include "core/sys/Files.h"

#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <optional>
#include <string>

namespace {

int usage()
{
    fmt::print(stderr, "usage: qv-gen-transcripts --home DIR [--files N] [--size-mb M] [--days D]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> home;
    int files = 3;
    uint64_t sizeMB = 20;
    double days = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--home")
            home = value;
        else if (arg == "--files")
            files = std::stoi(value);
        else if (arg == "--size-mb")
            sizeMB = std::stoull(value);
        else if (arg == "--days")
            days = std::stod(value);
        else
            return usage();
    }
    if (!home || argc % 2 == 0)
        return usage();
    const std::string folder = qv::joinPath(qv::TranscriptScanner::projectsFolderIn(*home), "-home-bench-src-app");
    std::filesystem::create_directories(folder);
    const double now = qv::SystemClock().now();
    for (int i = 0; i < files; ++i) {
        qv::bench::TranscriptShape shape;
        shape.bytes = sizeMB * 1'000'000;
        shape.start = now - days * 86400;
        shape.end = now - 60;
        shape.seed = static_cast<uint32_t>(i + 1);
        shape.sessionId = fmt::format("bench-{:02}", i);
        const std::string path = qv::joinPath(folder, shape.sessionId + ".jsonl");
        fmt::print("{}: {} bytes\n", path, qv::bench::writeTranscript(path, shape));
    }
    return 0;
}
