#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

// The machine's cgroup v2 hierarchy, as the pause of an agent uses it: which
// cgroup a process is in, creating and removing cgroups, moving processes
// between them and freezing them. Cgroups are named by their path below the
// hierarchy's mount ("/user.slice/user-1000.slice/…", "/" for its root).
// Every change throws std::system_error naming the file and the cause.
class CgroupFs {
public:
    // The unified hierarchy from the mount table under `procRoot`: a cgroup2
    // mount, on a hybrid system its "unified" one. Else why there is none.
    [[nodiscard]] static std::variant<CgroupFs, std::string> find(const std::string& procRoot = "/proc");

    // The first cgroup2 mount point in the text of a mountinfo file.
    [[nodiscard]] static std::optional<std::string> unifiedMount(std::string_view mountinfo);

    CgroupFs(std::string mount, std::string procRoot);

    [[nodiscard]] const std::string& mount() const { return m_mount; }

    // The cgroup of the process (its "0::" line); nothing when unreadable.
    [[nodiscard]] std::optional<std::string> cgroupOf(int32_t pid) const;
    // Whether the cgroup, and everything in it, is frozen now.
    [[nodiscard]] bool isFrozen(const std::string& cgroup) const;
    // Whether any process is in it or in a cgroup below it, a process being
    // born or ending included.
    [[nodiscard]] bool isPopulated(const std::string& cgroup) const;
    // The processes in the cgroup itself; empty when it cannot be read.
    [[nodiscard]] std::vector<int32_t> members(const std::string& cgroup) const;
    [[nodiscard]] bool exists(const std::string& cgroup) const;
    // The inode of the cgroup's folder when this user owns it: a cgroup made
    // again under the same name has another.
    [[nodiscard]] std::optional<uint64_t> folderId(const std::string& cgroup) const;

    // Whether it was made now: false when it was there already.
    [[nodiscard]] bool create(const std::string& cgroup) const;
    void remove(const std::string& cgroup) const;
    void move(int32_t pid, const std::string& cgroup) const;
    void setFrozen(const std::string& cgroup, bool frozen) const;

private:
    // Whether cgroup.events holds the line ("frozen 1", "populated 1").
    [[nodiscard]] bool hasEvent(const std::string& cgroup, std::string_view event) const;
    [[nodiscard]] std::string path(const std::string& cgroup, std::string_view file = {}) const;

    std::string m_mount;
    std::string m_procRoot;
};

// The cgroup that holds `cgroup`; "/" for the root's children and the root.
[[nodiscard]] std::string parentCgroup(const std::string& cgroup);
// `name` inside `cgroup`.
[[nodiscard]] std::string childCgroup(const std::string& cgroup, std::string_view name);

} // namespace qv
