#include "core/store/Catalog.h"
#include "core/store/Depth.h"
#include "core/sys/Files.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <latch>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv {
namespace {

constexpr double day = 86400;
constexpr double hour = 3600;

TEST(CatalogDayCount, CountsWholeLocalDaysFromTheEpochInstant)
{
    const struct {
        double utcOffset;
        double date;
        long long expected;
    } cases[] = {
        {0, 0, 0},
        {0, day, 1},
        {0, day - 1, 0},
        {0, -1, -1},
        // East of UTC the epoch instant is 02:00 local on 1 January, so the
        // next local midnight is 22 hours away: still day 0.
        {2 * hour, 0, 0},
        {2 * hour, day - 2 * hour, 0},            // local midnight, 2 January
        {2 * hour, day - 2 * hour - 1, 0},        // a second before it
        {2 * hour, 2 * day - 2 * hour, 1},        // local midnight, 3 January
        {2 * hour, -2 * hour - 1, -1},            // 31 December, local
        // West of UTC the epoch instant is 19:00 local on 31 December.
        {-5 * hour, 0, 0},
        {-5 * hour, 5 * hour, 0},                 // local midnight, 1 January
        {-5 * hour, day + 5 * hour, 1},
        // Across a local midnight in 2026, UTC+2: 21:59:59 and 22:00 UTC on
        // 4 March lie on either side of the local day change.
        {2 * hour, 1772661599, 20515},
        {2 * hour, 1772661600, 20516},
        {0, 1772661600, 20516},
    };
    for (const auto& c : cases) {
        const test::ManualClock clock(0, c.utcOffset);
        EXPECT_EQ(Catalog::dayCount(c.date, clock), c.expected) << "offset " << c.utcOffset << " date " << c.date;
    }
}

class CatalogToday : public ::testing::Test {
protected:
    void store(const std::vector<std::string>& ids, bool createFiles = true)
    {
        Catalog::Index index{{}, 1000};
        for (const auto& id : ids) {
            const std::string path = Catalog::folder(home.path()) + "/" + id + ".jpg";
            index.items.push_back(Catalog::Item{id, "Title " + id, std::nullopt, path});
            if (createFiles)
                home.write(".quorvalent/catalog/" + id + ".jpg", "jpeg");
        }
        Catalog::write(home.path(), index);
    }
    std::optional<std::string> idOn(double date, double utcOffset = 0)
    {
        const test::ManualClock clock(date, utcOffset);
        const auto item = Catalog::today(home.path(), date, clock);
        return item ? std::optional(item->id) : std::nullopt;
    }

    test::TempDir home;
};

TEST_F(CatalogToday, SortsByIdAndTakesOnePerDay)
{
    store({"b", "A", "c"}); // upper case sorts before lower case
    const struct {
        double date;
        const char* expected;
    } cases[] = {{0, "A"}, {day, "b"}, {2 * day, "c"}, {3 * day, "A"}, {-day, "c"}, {-2 * day, "b"}};
    for (const auto& c : cases)
        EXPECT_EQ(idOn(c.date), c.expected) << c.date;
    // The day turns at local midnight: 23:00 UTC on 1 January is 2 January at UTC+2,
    // but the epoch instant's two hours keep it at day count 0.
    EXPECT_EQ(idOn(day - hour, 2 * hour), "A");
    EXPECT_EQ(idOn(2 * day - hour, 2 * hour), "b");
}

TEST_F(CatalogToday, OnlyExistingPicturesOfItsOwnFolderCount)
{
    store({"a", "b"}, false);
    EXPECT_EQ(idOn(0), std::nullopt);

    home.write(".quorvalent/catalog/b.jpg", "jpeg");
    EXPECT_EQ(idOn(0), "b");
    EXPECT_EQ(idOn(day), "b");

    // Paths that lead out of the catalogue folder are not pictures of it.
    home.write("elsewhere.jpg", "jpeg");
    const std::string folder = Catalog::folder(home.path());
    Catalog::Index index{{{"a", "A", std::nullopt, home / "elsewhere.jpg"},
                          {"b", "B", std::nullopt, folder + "/../elsewhere.jpg"},
                          {"c", "C", "Someone", folder + "/c.jpg"}},
                         1};
    home.write(".quorvalent/catalog/c.jpg", "jpeg");
    Catalog::write(home.path(), index);
    EXPECT_EQ(idOn(0), "c");
    EXPECT_EQ(idOn(day), "c");
}

TEST(CatalogIndex, RoundTripsAndReadsDamageAsEmpty)
{
    const Catalog::Index index{{{"x-1", "X one", "Photo by Y", "/a/x-1.jpg"}, {"z", "Z", std::nullopt, "/a/z.png"}},
                               1700000000.5};
    EXPECT_EQ(Catalog::decode(Catalog::encode(index)), index);
    EXPECT_EQ(Catalog::encode(index).find("null"), std::string::npos);

    for (const char* bad : {R"({"items":[]})", R"({"fetchedAt":1})", R"({"items":{},"fetchedAt":1})",
                            R"({"items":[{"id":"a","title":"A"}],"fetchedAt":1})",
                            R"({"items":[{"id":"a","title":"A","path":"/p","credit":5}],"fetchedAt":1})", "[]"})
        EXPECT_EQ(Catalog::decode(bad), std::nullopt) << bad;

    // An index saved before the cap on entries is read as damaged, so the
    // next refresh replaces it rather than every start showing it.
    Catalog::Index crowded{{}, 1};
    crowded.items.assign(Catalog::maxItems + 1, index.items[0]);
    EXPECT_EQ(Catalog::decode(Catalog::encode(crowded)), std::nullopt);
    crowded.items.pop_back();
    EXPECT_EQ(Catalog::decode(Catalog::encode(crowded)), crowded);

    test::TempDir home;
    home.write(".quorvalent/catalog/index.json", "{broken");
    EXPECT_EQ(Catalog::read(home.path()), Catalog::Index{});
    Catalog::write(home.path(), index);
    EXPECT_EQ(Catalog::read(home.path()), index);
}

class DepthCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        home.write("wall.mov", "video");
        home.write(".quorvalent/depth/cut.png", "png");
        home.write(".quorvalent/depth/layered.mov", "video");
    }
    std::string depth(const char* name) const { return Depth::folder(home.path()) + "/" + name; }
    void entry(std::optional<std::string> cutout, std::optional<std::string> video, double stampDelta = 0)
    {
        Depth::write(home.path(), {{wallpaper, {Depth::stamp(wallpaper) + stampDelta, cutout, video}}});
    }

    test::TempDir home;
    std::string wallpaper = home / "wall.mov";
};

TEST_F(DepthCache, StampMatchesTheFileExactly)
{
    EXPECT_GT(Depth::stamp(wallpaper), 0);
    EXPECT_EQ(Depth::stamp(home / "missing"), 0);

    entry(depth("cut.png"), depth("layered.mov"));
    EXPECT_EQ(Depth::cutout(home.path(), wallpaper), depth("cut.png"));
    EXPECT_EQ(Depth::layeredVideo(home.path(), wallpaper), depth("layered.mov"));

    // Stale by any amount, however small.
    entry(depth("cut.png"), depth("layered.mov"), 1e-6);
    EXPECT_EQ(Depth::cutout(home.path(), wallpaper), std::nullopt);
    EXPECT_EQ(Depth::layeredVideo(home.path(), wallpaper), std::nullopt);

    // A wallpaper that is gone reads stamp 0, so only an entry made with 0 matches.
    const std::string gone = home / "gone.png";
    Depth::write(home.path(), {{gone, {0, depth("cut.png"), std::nullopt}}});
    EXPECT_EQ(Depth::cutout(home.path(), gone), depth("cut.png"));
}

TEST_F(DepthCache, LookupsNeedTheirFilesInTheDepthFolder)
{
    entry(depth("cut.png"), std::nullopt);
    EXPECT_EQ(Depth::cutout(home.path(), wallpaper), depth("cut.png"));
    EXPECT_EQ(Depth::layeredVideo(home.path(), wallpaper), std::nullopt);

    // A video without a cut-out is no layered video.
    entry(std::nullopt, depth("layered.mov"));
    EXPECT_EQ(Depth::cutout(home.path(), wallpaper), std::nullopt);
    EXPECT_EQ(Depth::layeredVideo(home.path(), wallpaper), std::nullopt);

    // Only the video's file must exist for the layered video.
    entry(depth("missing-cut.png"), depth("layered.mov"));
    EXPECT_EQ(Depth::cutout(home.path(), wallpaper), std::nullopt);
    EXPECT_EQ(Depth::layeredVideo(home.path(), wallpaper), depth("layered.mov"));

    ASSERT_EQ(::unlink(depth("layered.mov").c_str()), 0);
    entry(depth("cut.png"), depth("layered.mov"));
    EXPECT_EQ(Depth::layeredVideo(home.path(), wallpaper), std::nullopt);
    EXPECT_EQ(Depth::cutout(home.path(), wallpaper), depth("cut.png"));

    // Existing files outside the depth folder are never handed out.
    entry(home / "wall.mov", depth("/../../wall.mov"));
    EXPECT_EQ(Depth::cutout(home.path(), wallpaper), std::nullopt);
    EXPECT_EQ(Depth::layeredVideo(home.path(), wallpaper), std::nullopt);
}

TEST_F(DepthCache, DamagedIndexReadsEmptyAndIsReplacedWhole)
{
    for (const char* bad : {"[1,2]", R"({"/w":{"cutout":"/c"}})", R"({"/w":{"sourceStamp":"1"}})",
                            R"({"/w":{"sourceStamp":1,"video":7}})", "nonsense"}) {
        home.write(".quorvalent/depth/index.json", bad);
        EXPECT_TRUE(Depth::read(home.path()).empty()) << bad;
    }
    const Depth::Index index{{"/w.png", {12.5, "/c.png", std::nullopt}}, {"/v.mov", {3, "/m.png", "/l.mov"}}};
    Depth::write(home.path(), index);
    EXPECT_EQ(Depth::read(home.path()), index);
    EXPECT_EQ(Depth::decode(Depth::encode(index)), index);
}

// What a preparation leaves when it records its result: the entry, the files
// still named, and nothing else removed.
struct RecordCase {
    const char* name;
    Depth::Index before;           // file names stand for files in the depth folder
    Depth::Entry recorded;         // recorded for "wall.png"
    std::vector<std::string> kept; // depth files that must remain
    std::vector<std::string> gone; // depth files that must have been removed
    std::vector<std::string> sources; // sources left in the index
};

class DepthRecord : public ::testing::TestWithParam<RecordCase> {
protected:
    std::string depth(const std::string& name) const { return Depth::folder(home.path()) + "/" + name; }
    std::optional<std::string> depth(const std::optional<std::string>& name) const
    {
        return name ? std::optional(depth(*name)) : std::nullopt;
    }
    // Sources name files of the home; an entry's files, files of the depth folder.
    Depth::Index inHome(const Depth::Index& index) const
    {
        Depth::Index result;
        for (const auto& [source, entry] : index)
            result[home / source] = {entry.sourceStamp, depth(entry.cutout), depth(entry.video)};
        return result;
    }

    test::TempDir home;
};

TEST_P(DepthRecord, KeepsWhatIsNamedAndRemovesWhatIsReplaced)
{
    const RecordCase& c = GetParam();
    home.write("wall.png", "picture");
    home.write("other.png", "picture");
    for (const char* name : {"old.png", "new.png", "other.png", "gone.png", "gone.mov", "old.mov"})
        home.write(".quorvalent/depth/" + std::string(name), "made");
    Depth::write(home.path(), inHome(c.before));

    Depth::record(home.path(), home / "wall.png", inHome({{"wall.png", c.recorded}}).begin()->second);

    const Depth::Index index = Depth::read(home.path());
    EXPECT_EQ(index.at(home / "wall.png"), inHome({{"wall.png", c.recorded}}).begin()->second);
    std::vector<std::string> sources;
    for (const auto& [source, entry] : index)
        sources.push_back(lastPathComponent(source));
    EXPECT_EQ(sources, c.sources);
    for (const std::string& name : c.kept)
        EXPECT_TRUE(pathExists(depth(name))) << name;
    for (const std::string& name : c.gone)
        EXPECT_FALSE(pathExists(depth(name))) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Preparations, DepthRecord,
    ::testing::Values(
        RecordCase{"first cut-out", {}, {5, "new.png", {}}, {"new.png", "old.png"}, {}, {"wall.png"}},
        RecordCase{"a new cut-out replaces the old one",
                   {{"wall.png", {4, "old.png", {}}}}, {5, "new.png", {}}, {"new.png"}, {"old.png"}, {"wall.png"}},
        RecordCase{"no subject any more: the old cut-out goes",
                   {{"wall.png", {4, "old.png", {}}}}, {5, {}, {}}, {}, {"old.png"}, {"wall.png"}},
        RecordCase{"the same file named again stays",
                   {{"wall.png", {4, "new.png", {}}}}, {5, "new.png", {}}, {"new.png"}, {}, {"wall.png"}},
        RecordCase{"a video's movie and matte both replaced",
                   {{"wall.png", {4, "old.png", "old.mov"}}}, {5, "new.png", "gone.mov"}, {"new.png", "gone.mov"},
                   {"old.png", "old.mov"}, {"wall.png"}},
        RecordCase{"another source's entry stays with its files",
                   {{"other.png", {4, "other.png", {}}}}, {5, "new.png", {}}, {"other.png", "new.png"}, {},
                   {"other.png", "wall.png"}},
        RecordCase{"a vanished source goes with its files",
                   {{"vanished.png", {4, "gone.png", "gone.mov"}}}, {5, "new.png", {}}, {"new.png"},
                   {"gone.png", "gone.mov"}, {"wall.png"}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The index is ours, but it is a file anyone can edit: whatever it names
// outside the depth folder, a folder inside it or a link's target survives.
TEST(DepthRecordSafety, RemovesOnlyFilesDirectlyInTheDepthFolder)
{
    test::TempDir home;
    home.write("wall.png", "picture");
    home.write("precious.txt", "keep me");
    home.write(".quorvalent/depth/sub/inner.png", "keep me");
    home.write(".quorvalent/keep.json", "keep me");
    const std::string folder = Depth::folder(home.path());
    ASSERT_EQ(::symlink((home / "precious.txt").c_str(), (folder + "/link.png").c_str()), 0);
    Depth::write(home.path(), {
        {home / "gone-1.png", {1, home / "precious.txt", folder + "/../keep.json"}},
        {home / "gone-2.png", {1, folder + "/sub/inner.png", folder + "/sub"}},
        {home / "gone-3.png", {1, folder + "/link.png", folder}},
        {home / "wall.png", {1, folder + "/./link.png", folder + "/sub/../../keep.json"}},
    });

    Depth::record(home.path(), home / "wall.png", {2, {}, {}});

    EXPECT_EQ(home.read("precious.txt"), "keep me");
    EXPECT_EQ(home.read(".quorvalent/keep.json"), "keep me");
    EXPECT_EQ(home.read(".quorvalent/depth/sub/inner.png"), "keep me");
    EXPECT_TRUE(isDirectory(folder));
    // The link itself was one of ours to remove; its target is untouched.
    EXPECT_FALSE(readLink(folder + "/link.png"));
    EXPECT_EQ(Depth::read(home.path()), (Depth::Index{{home / "wall.png", {2, {}, {}}}}));
}

// Preparations that end at the same moment each record their entry; every
// one of them is kept, whatever the order the records take.
TEST(DepthRecordTogether, EveryEntryOfPreparationsEndingAtOnceIsKept)
{
    test::TempDir home;
    constexpr int preparations = 8;
    constexpr int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        Depth::write(home.path(), {});
        std::vector<std::string> sources;
        for (int i = 0; i < preparations; ++i) {
            sources.push_back(home / ("wall-" + std::to_string(i) + ".png"));
            home.write(lastPathComponent(sources.back()), "picture");
        }
        std::latch ready(preparations);
        std::vector<std::thread> threads;
        for (const std::string& source : sources)
            threads.emplace_back([&, source] {
                ready.arrive_and_wait();
                Depth::record(home.path(), source, {Depth::stamp(source), {}, {}});
            });
        for (std::thread& thread : threads)
            thread.join();
        const Depth::Index index = Depth::read(home.path());
        EXPECT_EQ(index.size(), sources.size()) << "round " << round;
        for (const std::string& source : sources)
            EXPECT_EQ(index.count(source), 1u) << source;
    }
}

} // namespace
} // namespace qv
