// The Codex reader on arbitrary bytes: those before the first NUL as a session
// log of today, those after it as the session index, read by one scan of a new
// reader as the feed makes it. The log's head, tail, usage and the index's
// titles are all parsed there.

#include "core/readers/CodexReader.h"
#include "fuzz/FuzzInput.h"
#include "tests/core/TranscriptTesting.h"

#include <filesystem>

namespace {

using namespace qv;

// 11:03 UTC on 2026-03-10, the day of the Codex fixture, just after its
// newest record.
constexpr double now = 1773100800.0 + 11 * 3600 + 180;
constexpr std::string_view logName = "rollout-2026-03-10T11-00-00-0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b.jsonl";

void putFile(const std::string& path, std::optional<std::string_view> bytes)
{
    if (!bytes) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return;
    }
    fuzz::writeNewFile(path, *bytes);
    // Ten seconds before the scan, well inside the reader's horizon.
    test::setModified(path, now - 10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const test::TempDir root;
    static const test::ManualClock clock(now);
    static const std::string logFolder = root / "sessions/2026/03/10";
    std::filesystem::create_directories(logFolder);
    const auto [log, index] = fuzz::splitAtNul(data, size);
    putFile(joinPath(logFolder, logName), log);
    putFile(root / "session_index.jsonl", index);
    CodexReader reader(root.path(), clock);
    (void)reader.scan();
    (void)codex::sessionIdFromFileName(log);
    return 0;
}
