#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A release number such as "1.10.2": dot-separated decimal parts, compared
// part by part as numbers, so 1.10 comes after 1.9, and a missing part counts
// as 0, so 1.2 equals 1.2.0.
class Version {
public:
    // Nothing for anything else: empty parts, signs, letters, suffixes such
    // as "-beta", more than `maxParts` parts or a part above 999,999,999. A
    // leading "v" is allowed, as release tags are often written.
    [[nodiscard]] static std::optional<Version> parse(std::string_view text);

    [[nodiscard]] const std::vector<uint32_t>& parts() const { return m_parts; }
    // The parts joined by dots, without a leading "v".
    [[nodiscard]] std::string text() const;

    friend std::strong_ordering operator<=>(const Version& a, const Version& b);
    friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }

    static constexpr size_t maxParts = 6;

private:
    explicit Version(std::vector<uint32_t> parts) : m_parts(std::move(parts)) {}

    std::vector<uint32_t> m_parts;
};

} // namespace qv
