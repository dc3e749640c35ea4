#include "core/sys/FolderHandle.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qv {
namespace {

using Kind = FolderHandle::Kind;

class FolderHandleTest : public testing::Test {
protected:
    void SetUp() override
    {
        home.write("box/file.txt", "in the box");
        home.write("box/real/deep/inner.txt", "inside");
        home.write("outside/keep.txt", "not ours");
        link("outside", "box/outsideLink");
        link("outside", "box/real/deep/linkInside");
        link("outside/keep.txt", "box/fileLink");
    }

    void link(const std::string& target, const std::string& at) const
    {
        ASSERT_EQ(::symlink((home / target).c_str(), (home / at).c_str()), 0);
    }

    test::TempDir home;
};

TEST_F(FolderHandleTest, KindsAreOfTheEntryItself)
{
    const FolderHandle box(home / "box");
    EXPECT_EQ(box.kind("file.txt"), Kind::file);
    EXPECT_EQ(box.kind("real"), Kind::folder);
    EXPECT_EQ(box.kind("outsideLink"), Kind::other);
    EXPECT_EQ(box.kind("fileLink"), Kind::other);
    EXPECT_EQ(box.kind("missing"), Kind::missing);
}

TEST_F(FolderHandleTest, RemovingNeverFollowsALink)
{
    const FolderHandle box(home / "box");
    for (const char* name : {"outsideLink", "fileLink", "real", "file.txt", "missing"})
        EXPECT_NO_THROW(box.remove(name)) << name;
    EXPECT_TRUE(box.names().empty());
    EXPECT_EQ(home.read("outside/keep.txt"), "not ours");
}

TEST_F(FolderHandleTest, NamesThatAreNoSingleEntryAreRefused)
{
    const FolderHandle box(home / "box");
    for (const char* name : {"", ".", "..", "../outside", "real/deep", "/etc"}) {
        EXPECT_THROW(box.remove(name), std::invalid_argument) << name;
        EXPECT_THROW((void)box.kind(name), std::invalid_argument) << name;
        EXPECT_THROW(box.rename("file.txt", name), std::invalid_argument) << name;
    }
    EXPECT_THROW(box.remove(std::string_view("a\0b", 3)), std::invalid_argument);
    EXPECT_EQ(home.read("outside/keep.txt"), "not ours");
}

TEST_F(FolderHandleTest, AFolderThatIsALinkIsNotOpened)
{
    EXPECT_THROW(FolderHandle(home / "box/outsideLink"), std::system_error);
    EXPECT_THROW(FolderHandle(home / "box/file.txt"), std::system_error);
}

TEST_F(FolderHandleTest, ATemporaryFileGoesUnlessMovedAndReplacesALinkInItsPlace)
{
    const FolderHandle box(home / "box");
    std::string leftBehind;
    {
        FolderHandle::TemporaryFile file = box.temporaryFile(".tmp-");
        file.write("dropped");
        leftBehind = file.path();
        EXPECT_TRUE(pathExists(leftBehind));
    }
    EXPECT_FALSE(pathExists(leftBehind));
    FolderHandle::TemporaryFile file = box.temporaryFile(".tmp-");
    file.write("new picture");
    file.finish();
    file.moveTo("fileLink");
    EXPECT_EQ(box.kind("fileLink"), Kind::file);
    EXPECT_EQ(home.read("box/fileLink"), "new picture");
    EXPECT_EQ(home.read("outside/keep.txt"), "not ours");
    EXPECT_EQ(box.names().size(), 4u); // file.txt, real, outsideLink, fileLink
}

} // namespace
} // namespace qv
