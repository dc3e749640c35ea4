#pragma once

// The application's settings file in a scratch folder, with a clock and timers
// the test drives, and the ways people and programs write it.
#include "app/model/UserDefaults.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qv::test {

// 2024-03-09T16:00:00Z
inline constexpr double settingsStartTime = 1'710'000'000;

inline size_t logLinesWith(const std::string& text)
{
    const auto entries = ALog::recent();
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const ALog::Entry& entry) {
        return entry.message.find(text) != std::string::npos;
    }));
}

inline mode_t modeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

inline void setModified(const std::string& path, double seconds)
{
    const auto whole = static_cast<time_t>(seconds);
    const timespec times[2] = {{0, UTIME_OMIT}, {whole, static_cast<long>((seconds - whole) * 1e9)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class UserSettingsTest : public testing::Test {
protected:
    [[nodiscard]] std::string settingsPath() const { return config / "settings.json"; }
    [[nodiscard]] std::string asidePath(const std::string& suffix = "") const
    {
        return settingsPath() + ".unreadable-20240309T160000Z" + suffix;
    }
    [[nodiscard]] nlohmann::json written() const { return nlohmann::json::parse(readWholeFile(settingsPath())); }

    // The names in the settings folder that are kept-aside copies.
    [[nodiscard]] std::vector<std::string> keptAside() const
    {
        std::vector<std::string> names;
        for (const std::string& name : folderEntries(config.path()).value_or(std::vector<std::string>{}))
            if (name.find(".unreadable-") != std::string::npos)
                names.push_back(name);
        return names;
    }

    // A file the user saved by hand an hour ago.
    void writeByHand(const std::string& text) const
    {
        config.write("settings.json", text);
        setModified(settingsPath(), clock.now() - 3600);
    }

    // Another program saving in place, as a shell's ">" or an editor does:
    // the same file truncated and written, changed now.
    void writeInPlace(const std::string& text) const
    {
        UniqueFd file = openFile(settingsPath(), O_WRONLY | O_TRUNC);
        writeAll(file.get(), text, settingsPath());
        file.close();
        setModified(settingsPath(), clock.now());
    }

    ManualClock clock{settingsStartTime};
    ManualScheduler scheduler;
    TempDir config;
};

} // namespace qv::test
