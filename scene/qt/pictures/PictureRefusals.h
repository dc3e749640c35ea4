#pragma once

#include "scene/picture/PictureAnswer.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace qv {

// One version of one file, as refusals are remembered by.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;

    auto operator<=>(const FileIdentity&) const = default;

    [[nodiscard]] static FileIdentity of(int fd);
};

// The pictures not to decode again for now. One refused for what it costs
// would cost it again: it stays refused while its file stays as it is. One
// whose decode was given up on without an answer (a share that stalled) may
// decode another time: it is tried again once a wait has passed, a wait that
// doubles with every give-up in a row, so that a picture that keeps stalling
// holds a helper only now and then. Safe to use from any thread.
class PictureRefusals {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::seconds firstRetryAfter{60};
    static constexpr std::chrono::seconds longestRetryAfter{3600};

    // The refusal that holds for this version of the file now, if any.
    [[nodiscard]] std::optional<PictureAnswer> find(const FileIdentity& file, Clock::time_point now);
    void rememberCostly(const FileIdentity& file, const PictureAnswer& answer);
    // How long it is refused from now.
    std::chrono::seconds rememberGivenUp(const FileIdentity& file, const PictureAnswer& answer,
                                         Clock::time_point now);
    // A decode came through: any give-up before it is forgotten.
    void forget(const FileIdentity& file);

private:
    struct Refusal {
        PictureAnswer answer;
        // Absent: for as long as the file stays as it is.
        std::optional<Clock::time_point> until;
        std::chrono::seconds wait{0};
    };

    void makeRoom();

    std::mutex m_mutex;
    std::map<FileIdentity, Refusal> m_refusals;
};

} // namespace qv
