#pragma once

#include "app/agents/ProcTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// The cgroups this application made to freeze paused trees, kept in the state
// folder (readable by its owner only) so that a later run can thaw them, and
// so that no run ever takes a cgroup it did not make for its own: a cgroup of
// the same name made by anyone else, before or since, has another folder
// inode, and none outlives the boot it was made in.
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

    // Reads the entries kept in the state folder under `home` for this boot;
    // an empty home keeps them for this run only.
    explicit PausedCgroups(std::string home);

    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }
    [[nodiscard]] Entry* find(const std::string& cgroup);
    [[nodiscard]] const Entry* find(const std::string& cgroup) const;
    [[nodiscard]] Entry* ofRoot(ProcessKey root);

    // A cgroup made or removed is written at once, so that a run that ends
    // unexpectedly leaves what the next one needs; changes made to an entry
    // through find() are written by save().
    void add(Entry entry);
    void remove(const std::string& cgroup);
    void save() const;

    // The text kept in the file, and back; nothing when it does not decode.
    [[nodiscard]] static std::string encode(const std::string& boot, const std::vector<Entry>& entries);
    [[nodiscard]] static std::optional<std::vector<Entry>> decode(std::string_view text, const std::string& boot);

private:
    std::string m_home;
    std::string m_boot;
    std::vector<Entry> m_entries;
};

} // namespace qv
