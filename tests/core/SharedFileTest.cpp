// A file that others write too is replaced only while it is still the version
// the new one was made from.
#include "core/store/SharedFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

void setModifiedNs(const std::string& path, int64_t ns)
{
    const timespec times[2] = {{0, UTIME_OMIT}, {ns / 1'000'000'000, ns % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(SharedFile, ReplacedOnlyWhileItIsTheVersionRead)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> meanwhile;
        bool replaced;
    };
    const auto overwrite = [](const std::string& bytes) {
        return [bytes](const std::string& path) {
            const int64_t modified = fileStamp(path)->modifiedNs;
            UniqueFd file = openFile(path, O_WRONLY | O_TRUNC);
            writeAll(file.get(), bytes, path);
            file.close();
            setModifiedNs(path, modified);
        };
    };
    const Case cases[] = {
        {"nobody else wrote it", [](const std::string&) {}, true},
        {"the same bytes renamed over it", [](const std::string& path) { writeFileAtomically(path, "old"); }, false},
        {"written in place, same size and time", overwrite("new"), false},
        {"written in place with the same bytes", overwrite("old"), true},
        {"removed", [](const std::string& path) { ::unlink(path.c_str()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const std::string path = folder / "settings.json";
        folder.write("settings.json", "old");
        const FileVersion base = readVersion(path);
        ASSERT_EQ(base.bytes, "old");
        c.meanwhile(path);
        const FileVersion before = readVersion(path);
        EXPECT_EQ(replaceVersion(path, base, "ours"), c.replaced);
        EXPECT_EQ(readVersion(path).bytes, c.replaced ? std::optional<std::string>("ours") : before.bytes);
        EXPECT_EQ(folderEntries(folder.path())->size(), before.bytes ? 1u : 0u) << "nothing left beside it";
    }
}

TEST(SharedFile, ANewFileOnlyWhereThereIsNone)
{
    test::TempDir folder;
    const std::string path = folder / "settings.json";
    const FileVersion none = readVersion(path);
    EXPECT_EQ(none, FileVersion{});
    folder.write("settings.json", "theirs");
    EXPECT_FALSE(replaceVersion(path, none, "ours"));
    EXPECT_EQ(folder.read("settings.json"), "theirs");
    ::unlink(path.c_str());
    EXPECT_TRUE(replaceVersion(path, none, "ours", {.sync = true, .mode = 0640}));
    EXPECT_EQ(folder.read("settings.json"), "ours");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

bool leasesWork(const std::string& path)
{
    const UniqueFd probe = openFile(path, O_RDONLY);
    if (::fcntl(probe.get(), F_SETLEASE, F_RDLCK) != 0)
        return false;
    (void)::fcntl(probe.get(), F_SETLEASE, F_UNLCK);
    return true;
}

TEST(SharedFile, MovedAsideOnlyWhileItIsTheVersionRead)
{
    struct Case {
        const char* name;
        std::function<void(test::TempDir& folder)> meanwhile;
        AsideOutcome outcome;
    };
    const Case cases[] = {
        {"nobody else wrote it", [](test::TempDir&) {}, AsideOutcome::moved},
        {"written anew", [](test::TempDir& folder) { folder.write("settings.json", "new"); }, AsideOutcome::changed},
        {"removed", [](test::TempDir& folder) { ::unlink((folder / "settings.json").c_str()); },
         AsideOutcome::changed},
        {"the name taken", [](test::TempDir& folder) { folder.write("aside", "earlier"); }, AsideOutcome::nameTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        const std::string path = folder / "settings.json";
        folder.write("settings.json", "old");
        const FileVersion base = readVersion(path);
        c.meanwhile(folder);
        const auto before = folderEntries(folder.path());
        EXPECT_EQ(moveVersionAside(path, base, folder / "aside"), c.outcome);
        if (c.outcome == AsideOutcome::moved) {
            EXPECT_EQ(folder.read("aside"), "old");
            EXPECT_FALSE(pathExists(path));
        } else {
            EXPECT_EQ(folderEntries(folder.path())->size(), before->size()) << "nothing moved";
        }
    }
}

TEST(SharedFile, ALinkIsMovedAsideItselfNeverWhatItLeadsTo)
{
    test::TempDir folder;
    test::TempDir elsewhere;
    elsewhere.write("target", "{,");
    const std::string path = folder / "settings.json";
    std::filesystem::create_symlink(elsewhere / "target", path);
    // Known by its stamp alone, as a file that could not be read is.
    const FileVersion base{std::nullopt, fileStamp(path)};
    EXPECT_EQ(moveVersionAside(path, base, folder / "aside"), AsideOutcome::moved);
    EXPECT_EQ(std::filesystem::read_symlink(folder / "aside"), elsewhere / "target");
    EXPECT_EQ(elsewhere.read("target"), "{,");
    EXPECT_EQ(folderEntries(elsewhere.path())->size(), 1u);
}

TEST(SharedFile, AWriterWithTheFileOpenHoldsTheReplacementOff)
{
    // An editor halfway through a save in place: the file is open for writing
    // and may not hold all of its bytes yet.
    test::TempDir folder;
    const std::string path = folder / "settings.json";
    folder.write("settings.json", "old");
    const FileVersion base = readVersion(path);
    if (!leasesWork(path))
        GTEST_SKIP() << "no file leases here: " << std::strerror(errno);
    {
        const UniqueFd writer = openFile(path, O_WRONLY);
        EXPECT_FALSE(replaceVersion(path, base, "ours"));
        EXPECT_EQ(folder.read("settings.json"), "old");
    }
    EXPECT_TRUE(replaceVersion(path, base, "ours"));
    EXPECT_EQ(folder.read("settings.json"), "ours");
}

TEST(SharedFile, AWriterWithTheFileOpenHoldsTheMoveAsideOff)
{
    test::TempDir folder;
    const std::string path = folder / "settings.json";
    folder.write("settings.json", "");
    if (!leasesWork(path))
        GTEST_SKIP() << "no file leases here: " << std::strerror(errno);
    const FileVersion base = readVersion(path);
    {
        const UniqueFd writer = openFile(path, O_WRONLY);
        EXPECT_TRUE(beingWritten(path));
        EXPECT_EQ(moveVersionAside(path, base, folder / "aside"), AsideOutcome::changed);
        EXPECT_EQ(folderEntries(folder.path())->size(), 1u);
    }
    EXPECT_FALSE(beingWritten(path));
    EXPECT_EQ(moveVersionAside(path, base, folder / "aside"), AsideOutcome::moved);
}

} // namespace
} // namespace qv
