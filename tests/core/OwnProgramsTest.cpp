#include "core/sys/OwnPrograms.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// An installed copy never looks outside its own prefix, whatever the build it
// came from holds; only a program of the build tree runs the build's.
TEST(OwnPrograms, AnInstalledCopyRunsOnlyItsOwnPrograms)
{
    const std::string tree = "/build/q";
    const std::string built = "/build/q/hook/";
    const struct {
        const char* name;
        const char* executable;
        const char* folder;
    } cases[] = {
        {"installed", "/usr/bin/quorvalent", "/usr/libexec/quorvalent/"},
        {"installed under a prefix", "/opt/qv/bin/quorvalent", "/opt/qv/libexec/quorvalent/"},
        {"the build's application", "/build/q/app/quorvalent", "/build/q/hook/"},
        {"a test of the build", "/build/q/tests/app_tests", "/build/q/hook/"},
        {"a neighbour sharing the name's start", "/build/qv/bin/quorvalent", "/build/qv/libexec/quorvalent/"},
        {"the build tree's parent", "/build/quorvalent", "/libexec/quorvalent/"},
        {"a path that climbs out of the tree", "/build/q/../x/bin/quorvalent", "/build/q/../x/libexec/quorvalent/"},
        {"unknown", "", ""},
        {"relative", "bin/quorvalent", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ownProgramsFolder(c.executable, tree, built), c.folder);
    }
}

} // namespace
} // namespace qv
