#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// control.json: what the publishing feed knows and every following feed (and
// the lock-screen plug-in) adopts.
struct ControlFile {
    std::optional<std::string> focus;
    std::vector<std::string> paused;
    double updatedAt = 0;
    std::optional<bool> raiseForPassword;
    std::optional<std::map<std::string, std::string>> asking;
    std::optional<std::vector<std::string>> alive;
    std::optional<std::vector<std::string>> running;

    bool operator==(const ControlFile&) const = default;

    // A file counts while it is younger than this...
    static constexpr double freshFor = 30;
    // ...and not further ahead of the reader's clock than this, so that a file
    // stamped by a clock running ahead does not stay fresh forever.
    static constexpr double aheadTolerance = 5;

    [[nodiscard]] bool isFresh(double now) const
    {
        return now - updatedAt < freshFor && updatedAt - now <= aheadTolerance;
    }
};

// Compact JSON; absent optionals are left out, never written as null.
[[nodiscard]] std::string encodeControlFile(const ControlFile& file);
// Nothing without "paused" or "updatedAt", or with a key of the wrong type.
[[nodiscard]] std::optional<ControlFile> decodeControlFile(std::string_view bytes);

} // namespace qv
