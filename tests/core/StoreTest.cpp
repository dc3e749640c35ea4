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

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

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
// not be UTF-8. The writers never throw on such a text and never lose the rest
// of the document for it: the odd bytes are written as U+FFFD.
TEST(DocumentWriters, ANameThatIsNotUtf8CostsNothingElse)
{
    test::TempDir home;
    const std::string notUtf8 = "/pictures/caf\xe9.png";

    int notified = 0;
    const auto token = Background::didChange().connect([&] { ++notified; });
    BackgroundFile appearance;
    appearance.mode = BackgroundFile::Mode::image;
    appearance.imagePath = notUtf8;
    appearance.glass = GlassLevel::frosted;
    EXPECT_NO_THROW(Background::write(home.path(), appearance));
    EXPECT_EQ(notified, 1);
    Background::didChange().disconnect(token);
    EXPECT_EQ(Background::read(home.path()).glass, GlassLevel::frosted);
    EXPECT_EQ(Background::read(home.path()).imagePath, "/pictures/caf\xef\xbf\xbd.png");

    UsageLedger ledger{"2026-03-04", {{"transcript-\xff", {"Claude", TokenUsage{.input = 5}}},
                                      {"good", {"Codex", TokenUsage{.output = 7}}}}};
    EXPECT_NO_THROW(ledger.save(home.path()));
    const auto saved = UsageLedger::read(home.path());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sessions.at("good").usage.output, 7);
    EXPECT_EQ(saved->sessions.size(), 2u);

    EXPECT_NO_THROW(Catalog::write(home.path(), Catalog::Index{{{"id", "Caf\xe9", std::nullopt, "/c/id.jpg"}}, 1}));
    EXPECT_NO_THROW(Depth::write(home.path(), Depth::Index{{notUtf8, Depth::Entry{1, std::nullopt, std::nullopt}}}));
    EXPECT_TRUE(pathExists(home / ".quorvalent/depth/index.json"));
}

TEST(ReadWholeFile, ReadsRegularFilesUpToTheLimitOnly)
{
    test::TempDir dir;
    dir.write("ten", "0123456789");
    EXPECT_EQ(readWholeFile(dir / "ten"), "0123456789");
    EXPECT_EQ(readWholeFile(dir / "ten", 10), "0123456789");
    try {
        (void)readWholeFile(dir / "ten", 9);
        FAIL() << "no error";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EFBIG);
        EXPECT_NE(std::string(error.what()).find(dir / "ten"), std::string::npos) << error.what();
    }
    // Files under /proc give no size, yet have content.
    EXPECT_TRUE(readWholeFile("/proc/self/status").starts_with("Name:"));

    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
    for (const char* name : {"fifo", "zero", "missing"})
        EXPECT_THROW((void)readWholeFile(dir / name), std::system_error) << name;
    dir.makeFolder("folder");
    EXPECT_THROW((void)readWholeFile(dir / "folder"), std::system_error);
}

// A record the kernel makes whole reads the same in one read as to its end;
// one longer than the first buffer still reads whole.
TEST(ReadKernelRecord, GivesTheWholeRecord)
{
    // Each ends with its own last field and a line end.
    const std::vector<std::pair<const char*, const char*>> records = {
        {"/proc/self/status", "nonvoluntary_ctxt_switches:"}, {"/proc/self/cgroup", ":"}, {"/proc/1/stat", ") "}};
    for (const auto& [path, last] : records) {
        const auto record = readKernelRecord(path);
        ASSERT_TRUE(record) << path;
        ASSERT_FALSE(record->empty()) << path;
        EXPECT_EQ(record->back(), '\n') << path;
        const size_t lastLine = record->rfind('\n', record->size() - 2);
        EXPECT_NE(record->find(last, lastLine == std::string::npos ? 0 : lastLine), std::string::npos) << path;
    }
    test::TempDir dir;
    const std::string longer(10'000, 'x');
    dir.write("long", longer);
    EXPECT_EQ(readKernelRecord(dir / "long"), longer);
    dir.write("page", std::string(4096, 'y'));
    EXPECT_EQ(readKernelRecord(dir / "page"), std::string(4096, 'y'));
    EXPECT_EQ(readKernelRecord(dir / "missing"), std::nullopt);
}

// Every document of the state folder is read through the one guarded read: in
// place of a FIFO or a device each reader gives its default, as for a missing
// file, and never blocks or fills memory.
TEST(DocumentReaders, AFileThatIsNoRegularFileReadsAsMissing)
{
    struct Document {
        const char* path; // in the state folder
        void (*write)(const std::string& home);
        bool (*readsBack)(const std::string& home);
    };
    const Document documents[] = {
        {"background.json",
         [](const std::string& home) { Background::write(home, BackgroundFile{.mode = BackgroundFile::Mode::black}); },
         [](const std::string& home) { return Background::read(home).mode == BackgroundFile::Mode::black; }},
        {"usage.json", [](const std::string& home) { UsageLedger{"2026-03-04", {}}.save(home); },
         [](const std::string& home) { return UsageLedger::read(home).has_value(); }},
        {"catalog/index.json", [](const std::string& home) { Catalog::write(home, Catalog::Index{{}, 5}); },
         [](const std::string& home) { return Catalog::read(home).fetchedAt == 5; }},
        {"depth/index.json",
         [](const std::string& home) { Depth::write(home, Depth::Index{{"/p", Depth::Entry{1, {}, {}}}}); },
         [](const std::string& home) { return Depth::read(home).contains("/p"); }},
    };
    const struct {
        const char* name;
        int (*lay)(const std::string& path);
    } kinds[] = {
        {"FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600); }},
        {"link to /dev/zero", [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()); }},
    };
    for (const auto& kind : kinds) {
        for (const Document& document : documents) {
            SCOPED_TRACE(std::string(kind.name) + " as " + document.path);
            test::TempDir home;
            document.write(home.path());
            ASSERT_TRUE(document.readsBack(home.path()));
            const std::string path = home / (std::string(".quorvalent/") + document.path);
            ASSERT_EQ(std::remove(path.c_str()), 0);
            ASSERT_EQ(kind.lay(path), 0);
            EXPECT_FALSE(document.readsBack(home.path()));
        }
    }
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
