#pragma once

#include <bitset>
#include <cstddef>

namespace qv {

// The observable members of a feed; observers learn which of them changed.
enum class FeedField : size_t {
    sessions,
    all,
    focusedID,
    backgroundPath,
    glass,
    appearance,
    cutoutPath,
    layeredVideoPath,
    todayUsage,
    lastRotate,
    demoClock,
    tickCount,
    hookSessions,
    readerCounts,
    pausedIDs,
    askingIDs,
    aliveIDs,
    runningIDs,
    deadIDs,
    raiseForPassword,
    manualUntil,
    awaySince,
    finished,
    count
};

class FeedChanges {
public:
    void set(FeedField field) { m_bits.set(static_cast<size_t>(field)); }
    [[nodiscard]] bool has(FeedField field) const { return m_bits.test(static_cast<size_t>(field)); }
    [[nodiscard]] bool any() const { return m_bits.any(); }
    // Whether `field` changed and nothing else did.
    [[nodiscard]] bool only(FeedField field) const { return has(field) && m_bits.count() == 1; }
    void clear() { m_bits.reset(); }

private:
    std::bitset<static_cast<size_t>(FeedField::count)> m_bits;
};

} // namespace qv
