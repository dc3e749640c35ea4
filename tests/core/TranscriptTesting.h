#pragma once

#include "core/readers/TranscriptScanner.h"
#include "core/sys/Files.h"
#include "core/sys/IsoTime.h"
#include "tests/support/ManualClock.h"
#include "tests/support/Printers.h"
#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace qv::test {

// 2026-03-04T10:00:00Z, the morning the fixtures were recorded.
inline constexpr double fixtureMorning = 1772618400.0;

inline std::string transcriptFixture(std::string_view name)
{
    return readWholeFile(std::string(QV_FIXTURES) + "/transcripts/" + std::string(name));
}

inline void setModified(const std::string& path, double seconds)
{
    const auto whole = static_cast<time_t>(seconds);
    const timespec times[2] = {{whole, 0}, {whole, static_cast<long>((seconds - static_cast<double>(whole)) * 1e9)}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        throw std::runtime_error("cannot set the time of " + path);
}

// A home folder with a Claude Code projects folder, a hand-set clock (UTC
// unless told otherwise) and a scanner over both.
class TranscriptHome {
public:
    explicit TranscriptHome(double now = fixtureMorning, double utcOffset = 0, uint64_t window = TranscriptScanner::defaultWindow)
        : clock(now, utcOffset), scanner(TranscriptScanner::projectsFolderIn(dir.path()), clock, window)
    {
        dir.makeFolder(".claude/projects");
    }

    // Writes a transcript and sets its modification time; its path.
    std::string put(std::string_view project, std::string_view file, std::string_view bytes, double modified)
    {
        const std::string relative = ".claude/projects/" + std::string(project) + "/" + std::string(file);
        dir.write(relative, bytes);
        setModified(dir / relative, modified);
        return dir / relative;
    }

    void append(const std::string& path, std::string_view bytes, double modified)
    {
        UniqueFd fd = openFile(path, O_WRONLY | O_APPEND);
        writeAll(fd.get(), bytes, path);
        fd.close();
        setModified(path, modified);
    }

    TempDir dir;
    ManualClock clock;
    TranscriptScanner scanner;
};

// One line of a transcript: the JSON object written compactly, as Claude Code
// writes it, and a line feed.
inline std::string jsonLine(const nlohmann::json& record)
{
    return record.dump() + "\n";
}

// Records in the shape Claude Code writes them, stamped `at` seconds after
// fixtureMorning (no stamp when `at` is absent).
using Json = nlohmann::json;

inline Json record(std::string_view type, std::optional<double> at, Json message = nullptr)
{
    Json r = {{"parentUuid", nullptr}, {"isSidechain", false}, {"userType", "external"},
              {"cwd", "/home/ann/src/app"}, {"sessionId", "session-1"}, {"type", type}};
    if (!message.is_null())
        r["message"] = std::move(message);
    if (at)
        r["timestamp"] = internetDateTimeText(fixtureMorning + *at);
    return r;
}

// Content blocks, written as a braced list. A Json parameter would not do: a
// list of one block would be an array of it under g++ but the block itself
// under clang, which copies a lone element of the parameter's own type.
using Blocks = std::initializer_list<Json>;

inline Json arrayOf(Blocks blocks)
{
    Json array = Json::array();
    for (const Json& block : blocks)
        array.push_back(block);
    return array;
}

inline Json userSays(std::string_view text, std::optional<double> at)
{
    return record("user", at, {{"role", "user"}, {"content", text}});
}

inline Json userSays(Blocks blocks, std::optional<double> at)
{
    return record("user", at, {{"role", "user"}, {"content", arrayOf(blocks)}});
}

inline Json assistantSays(Blocks blocks, std::optional<double> at, Json stop = nullptr)
{
    return record("assistant", at,
                  {{"role", "assistant"}, {"model", "claude-opus-4-6"}, {"content", arrayOf(blocks)},
                   {"stop_reason", std::move(stop)}});
}

inline Json textBlock(std::string_view text)
{
    return {{"type", "text"}, {"text", text}};
}

inline Json toolUse(std::string_view id, std::string_view name, Json input)
{
    return {{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", std::move(input)}};
}

inline Json toolResult(std::string_view id)
{
    return {{"type", "tool_result"}, {"tool_use_id", id}, {"content", "ok"}};
}

// A record nobody reads, exactly `size` bytes long before its line feed.
inline std::string filler(size_t size)
{
    const std::string empty = R"({"type":"progress","pad":""})";
    return R"({"type":"progress","pad":")" + std::string(size - empty.size(), 'x') + "\"}\n";
}

} // namespace qv::test
