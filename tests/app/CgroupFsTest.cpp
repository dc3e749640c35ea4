#include "app/agents/CgroupFs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(CgroupFs, FindsTheUnifiedMountOnEveryKindOfSystem)
{
    const struct {
        const char* name;
        const char* mountinfo;
        std::optional<std::string> mount;
    } cases[] = {
        {"unified", "25 1 0:22 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw,nsdelegate\n", "/sys/fs/cgroup"},
        {"hybrid, after the version 1 controllers",
         "31 22 0:28 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
         "37 31 0:34 / /sys/fs/cgroup/freezer rw - cgroup cgroup rw,freezer\n"
         "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
         "/sys/fs/cgroup/unified"},
        {"optional fields before the separator",
         "25 1 0:22 / /sys/fs/cgroup rw shared:9 master:2 - cgroup2 cgroup2 rw\n", "/sys/fs/cgroup"},
        {"a blank in the mount point", "25 1 0:22 / /mnt/my\\040cgroups rw - cgroup2 none rw\n", "/mnt/my cgroups"},
        {"version 1 only", "37 31 0:34 / /sys/fs/cgroup/freezer rw - cgroup cgroup rw,freezer\n", std::nullopt},
        {"a file system named like it", "40 1 0:50 / /cgroup2 rw - tmpfs cgroup2 rw\n", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CgroupFs::unifiedMount(c.mountinfo), c.mount) << c.name;
}

TEST(CgroupFs, ParentsAndChildren)
{
    EXPECT_EQ(parentCgroup("/user.slice/user-1000.slice/app.slice/vte-spawn-1.scope/quorvalent-paused-42"),
              "/user.slice/user-1000.slice/app.slice/vte-spawn-1.scope");
    EXPECT_EQ(parentCgroup("/quorvalent-paused-42"), "/");
    EXPECT_EQ(parentCgroup("/"), "/");
    EXPECT_EQ(childCgroup("/", "quorvalent-paused-42"), "/quorvalent-paused-42");
    EXPECT_EQ(childCgroup("/a.scope", "quorvalent-paused-42"), "/a.scope/quorvalent-paused-42");
}

// A process's cgroup is its "0::" line; the version 1 lines of a hybrid
// system are passed over.
TEST(CgroupFs, AProcessCgroupIsItsUnifiedLine)
{
    test::TempDir proc;
    proc.write("7/cgroup", "6:freezer:/\n4:memory:/api/1c\n0::/user.slice/user-1000.slice/session-2.scope\n");
    proc.write("8/cgroup", "6:freezer:/\n");
    const CgroupFs cgroups("/sys/fs/cgroup", proc.path());
    EXPECT_EQ(cgroups.cgroupOf(7), "/user.slice/user-1000.slice/session-2.scope");
    EXPECT_EQ(cgroups.cgroupOf(8), std::nullopt);
    EXPECT_EQ(cgroups.cgroupOf(9), std::nullopt);
}

} // namespace
} // namespace qv
