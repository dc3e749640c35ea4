#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {

// Accumulates a hash over fields in order. Equal values must hash alike, so
// -0.0 is folded into 0.0 before it is mixed in.
class HashBuilder {
public:
    HashBuilder& add(uint64_t value)
    {
        m_state ^= value + 0x9e3779b97f4a7c15ULL + (m_state << 6) + (m_state >> 2);
        return *this;
    }
    HashBuilder& add(int64_t value) { return add(static_cast<uint64_t>(value)); }
    HashBuilder& add(bool value) { return add(uint64_t{value ? 1u : 0u}); }
    HashBuilder& add(double value);
    HashBuilder& add(std::string_view text);

    template <typename T>
    HashBuilder& add(const std::optional<T>& value)
    {
        if (!value)
            return add(uint64_t{0});
        add(uint64_t{1});
        return add(*value);
    }

    template <typename T>
    HashBuilder& add(const std::vector<T>& list)
    {
        add(static_cast<uint64_t>(list.size()));
        for (const auto& element : list)
            add(element);
        return *this;
    }

    template <typename T>
        requires requires(const T& t) { hashValue(t); }
    HashBuilder& add(const T& value)
    {
        return add(static_cast<uint64_t>(hashValue(value)));
    }

    [[nodiscard]] size_t value() const { return static_cast<size_t>(m_state); }

private:
    uint64_t m_state = 0xcbf29ce484222325ULL;
};

} // namespace qv
