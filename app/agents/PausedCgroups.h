#pragma once

#include "app/agents/ProcTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The cgroups this application made to freeze paused trees, kept in the state
// folder (readable by its owner only) so that a later run can thaw them, and
// so that no run ever takes a cgroup it did not make for its own: a cgroup of
// the same name made by anyone else, before or since, has another folder
// inode, and none outlives the boot it was made in.
//
// Anyone can read a cgroup's inode, so a record is taken only as the
// application writes one: a cgroup of its own name for the root it pauses,
// made inside the cgroup the root ran in, every process it took in coming
// from there. Anything else in the file is refused, and nothing it names is
// ever moved, thawed or removed.
class PausedCgroups {
public:
    struct Entry {
        std::string cgroup;
        uint64_t folderId = 0; // the inode of its folder when it was made
        ProcessKey root;
        // Where each process moved into it came from.
        std::map<ProcessKey, std::string> origins;

        bool operator==(const Entry&) const = default;
    };

    static constexpr const char* fileName = "paused-cgroups.json";
    // Ours are named for the root they pause: "quorvalent-paused-1234".
    static constexpr std::string_view namePrefix = "quorvalent-paused-";
    // The most the file may hold: thousands of processes' worth, far more than
    // a few paused agents need, and little memory to read. A pause that would
    // take the record past it uses signals instead (see hasRoomFor).
    static constexpr uint64_t sizeLimit = uint64_t{1} << 20;

    // Reads the entries kept in the state folder under `home` for this boot;
    // an empty home keeps them for this run only. A file that cannot be read
    // or decoded is set aside beside itself, never written over.
    explicit PausedCgroups(std::string home);

    // The cgroup made for the root's pause, inside the cgroup it ran in.
    [[nodiscard]] static std::string nameFor(const std::string& inside, int32_t root);

    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }
    [[nodiscard]] Entry* find(const std::string& cgroup);
    [[nodiscard]] const Entry* find(const std::string& cgroup) const;
    [[nodiscard]] Entry* ofRoot(ProcessKey root);
    // Whether the record stays well within sizeLimit with that many more
    // processes taken into `cgroup`.
    [[nodiscard]] bool hasRoomFor(const std::string& cgroup, size_t processes) const;

    // A cgroup made or removed is written at once, so that a run that ends
    // unexpectedly leaves what the next one needs; changes made to an entry
    // through find() are written by save().
    void add(Entry entry);
    void remove(const std::string& cgroup);
    void save() const;

    // The text kept in the file, and back; nothing when it does not decode as
    // a record at all. An entry that is not one this application writes is
    // left out, and the log says why.
    [[nodiscard]] static std::string encode(const std::string& boot, const std::vector<Entry>& entries);
    [[nodiscard]] static std::optional<std::vector<Entry>> decode(std::string_view text, const std::string& boot);

private:
    void load();
    void setAside(const std::string& why) const;

    std::string m_home;
    std::string m_boot;
    std::vector<Entry> m_entries;
};

} // namespace qv
