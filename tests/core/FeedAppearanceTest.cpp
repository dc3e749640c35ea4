#include "core/store/AppearanceFile.h"
#include "core/store/Depth.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/FeedHarness.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::FeedHarness;

class FeedAppearance : public ::testing::Test {
protected:
    FeedAppearance()
    {
        h.home().write("pics/sea.jpg", "jpeg");
        h.home().write(".quorvalent/depth/sea-cut.png", "png");
        desktop.picture = picture;
        observer = h.feed().addObserver([this](const FeedChanges& changes) {
            if (changes.has(FeedField::backgroundPath) || changes.has(FeedField::appearance) ||
                changes.has(FeedField::glass) || changes.has(FeedField::cutoutPath) ||
                changes.has(FeedField::layeredVideoPath))
                ++appearanceChanges;
        });
    }

    void cutOut() const
    {
        Depth::write(h.home().path(), {{picture, {Depth::stamp(picture), cutout, std::nullopt}}});
    }

    test::FakeDesktop desktop;
    FeedHarness h{{.demo = true, .desktop = &desktop}};
    const std::string picture = h.home() / "pics/sea.jpg";
    const std::string cutout = h.home() / ".quorvalent/depth/sea-cut.png";
    uint64_t observer = 0;
    int appearanceChanges = 0;
};

TEST_F(FeedAppearance, FirstTickShowsTheDesktopPictureWithDefaults)
{
    cutOut();
    h.feed().start();
    EXPECT_EQ(h.feed().backgroundPath(), picture);
    EXPECT_EQ(h.feed().appearance(), BackgroundFile{});
    EXPECT_EQ(h.feed().glass(), GlassLevel::clear);
    EXPECT_EQ(h.feed().cutoutPath(), cutout); // depth is on when the document says nothing
    EXPECT_EQ(h.feed().layeredVideoPath(), std::nullopt);
}

TEST_F(FeedAppearance, WritesReachAStartedFeedAtOnce)
{
    cutOut();
    h.feed().start();
    const int afterStart = appearanceChanges;

    BackgroundFile file;
    file.glass = GlassLevel::frosted;
    file.depth = false;
    Background::write(h.home().path(), file);
    EXPECT_EQ(h.feed().glass(), GlassLevel::frosted);
    EXPECT_EQ(h.feed().appearance(), file);
    EXPECT_EQ(h.feed().cutoutPath(), std::nullopt); // depth off hides a valid cut-out
    EXPECT_EQ(h.feed().backgroundPath(), picture);
    EXPECT_EQ(appearanceChanges, afterStart + 1);

    // The same document again changes nothing and tells nobody.
    Background::write(h.home().path(), file);
    EXPECT_EQ(appearanceChanges, afterStart + 1);

    file.mode = BackgroundFile::Mode::black;
    Background::write(h.home().path(), file);
    EXPECT_EQ(h.feed().backgroundPath(), std::nullopt);

    // A stopped feed no longer listens, and catches up on its next refresh.
    h.feed().stop();
    file.glass = GlassLevel::balanced;
    Background::write(h.home().path(), file);
    EXPECT_EQ(h.feed().glass(), GlassLevel::frosted);
    h.feed().refreshAppearance();
    EXPECT_EQ(h.feed().glass(), GlassLevel::balanced);
}

TEST_F(FeedAppearance, RegistrationFollowsStartAndStop)
{
    const size_t before = Background::didChange().connections();
    h.feed().start();
    h.feed().start(); // a restart keeps one registration
    EXPECT_EQ(Background::didChange().connections(), before + 1);
    h.feed().stop();
    EXPECT_EQ(Background::didChange().connections(), before);
    h.feed().start();
    h.destroyFeed();
    EXPECT_EQ(Background::didChange().connections(), before);
    Background::write(h.home().path(), BackgroundFile{}); // nothing left to call
}

TEST_F(FeedAppearance, RefreshesOnTicksOneSixAndEleven)
{
    h.feed().start();
    BackgroundFile file;
    file.glass = GlassLevel::balanced;
    // Written behind the feed's back, as another process would.
    h.home().write(".quorvalent/background.json", R"({"mode":"desktop","glass":"balanced"})");
    for (int tick = 2; tick <= 5; ++tick) {
        h.tickAfter(1);
        EXPECT_EQ(h.feed().glass(), GlassLevel::clear) << "tick " << tick;
    }
    h.tickAfter(1);
    EXPECT_EQ(h.feed().glass(), GlassLevel::balanced);
    EXPECT_EQ(h.feed().appearance(), file);
}

} // namespace
} // namespace qv
