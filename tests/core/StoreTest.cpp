#include "core/store/AppearanceFile.h"
#include "core/store/AtomicWrite.h"
#include "core/store/Catalog.h"
#include "core/store/Depth.h"
#include "core/store/StateFolder.h"
#include "core/store/UsageLedger.h"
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

// File names on Linux are bytes, so a path or a session id taken from one need
// not be UTF-8, and such a text cannot be written as JSON. The writers of the
// state folder then keep the old file and carry on; the appearance writer
// still tells its listeners.
TEST(DocumentWriters, KeepTheOldFileWhenTheDocumentCannotBeEncoded)
{
    test::TempDir home;
    const std::string notUtf8 = "/pictures/caf\xe9.png";
    const std::string old = "previous version";
    const auto oldFile = [&](const std::string& relative) {
        home.write(relative, old);
        return relative;
    };

    int notified = 0;
    const auto token = Background::didChange().connect([&] { ++notified; });
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::image;
    appearance.imagePath = notUtf8;
    const std::string appearanceFile = oldFile(".quorvalent/background.json");
    EXPECT_NO_THROW(Background::write(home.path(), appearance));
    EXPECT_EQ(notified, 1);
    Background::didChange().disconnect(token);
    EXPECT_EQ(home.read(appearanceFile), old);

    UsageLedger ledger{"2026-03-04", {{"transcript-\xff", {"Claude", TokenUsage{.input = 5}}}}};
    const std::string ledgerFile = oldFile(".quorvalent/usage.json");
    EXPECT_NO_THROW(ledger.save(home.path()));
    EXPECT_EQ(home.read(ledgerFile), old);

    const std::string catalogFile = oldFile(".quorvalent/catalog/index.json");
    EXPECT_NO_THROW(Catalog::write(home.path(), Catalog::Index{{{"id", "Caf\xe9", std::nullopt, "/c/id.jpg"}}, 1}));
    EXPECT_EQ(home.read(catalogFile), old);

    const std::string depthFile = oldFile(".quorvalent/depth/index.json");
    EXPECT_NO_THROW(Depth::write(home.path(), Depth::Index{{notUtf8, Depth::Entry{1, std::nullopt, std::nullopt}}}));
    EXPECT_EQ(home.read(depthFile), old);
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
