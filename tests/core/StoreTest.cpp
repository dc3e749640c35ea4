#include "core/store/AtomicWrite.h"
#include "core/store/StateFolder.h"
#include "core/sys/Files.h"
#include "core/sys/Home.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace qv {
namespace {

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(AtomicWrite, ReplacesTheFileWithOwnerOnlyAccessAndLeavesNoTemporary)
{
    test::TempDir dir;
    const std::string path = dir / "doc.json";
    writeFileAtomically(path, "old");
    const auto first = fileStamp(path);
    writeFileAtomically(path, "new", {.sync = false});
    EXPECT_EQ(readWholeFile(path), "new");
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_NE(fileStamp(path)->inode, first->inode); // replaced, never rewritten in place
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(AtomicWrite, FailureNamesTheFileAndKeepsTheOldOne)
{
    test::TempDir dir;
    dir.makeFolder("target.json"); // a folder cannot be replaced by a file
    try {
        writeFileAtomically(dir / "target.json", "x");
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_NE(std::string(error.what()).find(dir / "target.json"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(isDirectory(dir / "target.json"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    EXPECT_THROW(writeFileAtomically(dir / "missing/doc.json", "x"), std::system_error);
}

TEST(StateFolder, LiesUnderTheHomeAndIsPrivate)
{
    test::TempDir home;
    EXPECT_EQ(Background::dir(home.path()), home / ".quorvalent");
    EXPECT_FALSE(pathExists(Background::dir(home.path()))); // computing it creates nothing
    Background::makeDir(home.path());
    EXPECT_EQ(modeOf(Background::dir(home.path())), 0700);
    EXPECT_EQ(Background::file(home.path(), "state.json"), home / ".quorvalent/state.json");

    test::TempDir other;
    makeFolders(other / "a/b/c");
    EXPECT_TRUE(isDirectory(other / "a/b/c"));
}

TEST(HomeFolder, PasswordEntryFirstUnlessTheHookAsks)
{
    EXPECT_EQ(chooseHome(std::string("/home/pw"), std::string("/env")), "/home/pw");
    // No home in the password entry: the process's home directory.
    EXPECT_EQ(chooseHome(std::nullopt, std::string("/env")), "/env");
    EXPECT_EQ(Background::dir(chooseHome(std::nullopt, std::string("/env"))), "/env/.quorvalent");
}

} // namespace
} // namespace qv
