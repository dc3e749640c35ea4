#include "core/model/JsonFields.h"
#include "core/store/AppearanceFile.h"
#include "core/sys/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qv {
namespace {

TEST(AppearanceDocument, DecodesStrictlyPerField)
{
    BackgroundFile full;
    full.mode = BackgroundFile::Mode::daily;
    full.imagePath = "/p.png";
    full.desktopLive = "Sequoia";
    full.glass = GlassLevel::frosted;
    full.layout = SaverLayout::queue;
    full.depth = false;
    full.ownClock = true;
    full.clockFont = "New York";
    full.clockWeight = 0.4;
    BackgroundFile noGlass = full;
    noGlass.glass.reset();
    BackgroundFile onlyMode;
    onlyMode.mode = BackgroundFile::Mode::black;

    const struct {
        const char* json;
        std::optional<BackgroundFile> expected;
    } cases[] = {
        {R"({"mode":"daily","imagePath":"/p.png","desktopLive":"Sequoia","glass":"frosted","layout":"queue",
             "depth":false,"ownClock":true,"clockFont":"New York","clockWeight":0.4})", full},
        // A missing glass level stays absent; the other fields keep their values.
        {R"({"mode":"daily","imagePath":"/p.png","desktopLive":"Sequoia","layout":"queue",
             "depth":false,"ownClock":true,"clockFont":"New York","clockWeight":0.4})", noGlass},
        {R"({"mode":"black","glass":null,"extra":[1,2]})", onlyMode}, // null reads as absent, unknown keys ignored
        {R"({"mode":"black","clockWeight":3})", [] {
             BackgroundFile f;
             f.mode = BackgroundFile::Mode::black;
             f.clockWeight = 3;
             return f;
         }()},
        // One bad field discards the whole document.
        {R"({"mode":"daily","glass":"opaque"})", std::nullopt},
        {R"({"mode":"Daily"})", std::nullopt},
        {R"({"glass":"clear"})", std::nullopt},
        {R"({"mode":null})", std::nullopt},
        {R"({"mode":"image","imagePath":42})", std::nullopt},
        {R"({"mode":"image","depth":"yes"})", std::nullopt},
        {R"({"mode":"image","layout":"grid"})", std::nullopt},
        {R"({"mode":"image","clockWeight":"bold"})", std::nullopt},
        {R"(["mode","image"])", std::nullopt},
        {R"({"mode":"image")", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeBackgroundFile(c.json), c.expected) << c.json;
}

TEST(AppearanceDocument, EncodesOnlyWhatIsSetAndReadsBack)
{
    BackgroundFile onlyMode;
    const auto object = json::parse(encodeBackgroundFile(onlyMode));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->size(), 1u);
    EXPECT_EQ((*object)["mode"], "desktop");

    BackgroundFile full;
    full.mode = BackgroundFile::Mode::image;
    full.imagePath = "/home/u/.quorvalent/wallpaper-1.png";
    full.glass = GlassLevel::balanced;
    full.layout = SaverLayout::lyrics;
    full.depth = true;
    full.ownClock = false;
    full.clockWeight = 0.23;
    EXPECT_EQ(decodeBackgroundFile(encodeBackgroundFile(full)), full);
}

TEST(AppearanceWrite, CreatesTheStateFolderAndAlwaysNotifies)
{
    test::TempDir home;
    int notified = 0;
    const auto token = Background::didChange().connect([&] { ++notified; });

    // A missing file reads as the default.
    EXPECT_EQ(Background::read(home.path()), BackgroundFile{});

    BackgroundFile file;
    file.mode = BackgroundFile::Mode::daily;
    Background::write(home.path(), file);
    EXPECT_EQ(Background::read(home.path()), file);
    EXPECT_EQ(notified, 1);
    struct stat info {};
    ASSERT_EQ(::stat(Background::appearancePath(home.path()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    Background::write(home.path(), file); // unchanged content still notifies
    EXPECT_EQ(notified, 2);

    // A write that cannot happen still notifies, and the reader falls back.
    test::TempDir blocked;
    blocked.write(".quorvalent", "a file where the folder should be");
    Background::write(blocked.path(), file);
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(Background::read(blocked.path()), BackgroundFile{});

    Background::didChange().disconnect(token);
    Background::write(home.path(), file);
    EXPECT_EQ(notified, 3);
}

TEST(AppearanceWrite, BadDocumentOnDiskReadsAsDefaultAndIsLeftAlone)
{
    test::TempDir home;
    const std::string bad = R"({"mode":"daily","glass":"opaque"})";
    home.write(".quorvalent/background.json", bad);
    EXPECT_EQ(Background::read(home.path()), BackgroundFile{});
    EXPECT_EQ(home.read(".quorvalent/background.json"), bad);
}

TEST(Signal, HandlersMayDisconnectThemselvesAndOthersWhileEmitting)
{
    Signal signal;
    std::vector<int> calls;
    Signal::Token second = 0;
    const Signal::Token first = signal.connect([&] {
        calls.push_back(1);
        signal.disconnect(second); // a later handler removed mid-emission is not called
    });
    second = signal.connect([&] { calls.push_back(2); });
    Signal::Token third = 0;
    third = signal.connect([&] {
        calls.push_back(3);
        signal.disconnect(third);
    });
    signal.emit();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    EXPECT_EQ(signal.connections(), 1u);
    signal.disconnect(first);
    signal.emit();
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
} // namespace qv
