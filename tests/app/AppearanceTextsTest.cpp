// The Appearance page's explanations for every setting, wallpaper and state
// of the depth work.
#include "app/windows/settings/AppearanceTexts.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using AppearanceTexts::State;

State withBackground(auto edit)
{
    State state;
    state.hasSubject = true;
    state.wallpaperPath = "/home/u/.quorvalent/wallpaper-1.jpg";
    edit(state.background);
    return state;
}

TEST(AppearanceTexts, LiveNoteOnlyForTheDesktopShowingALiveWallpaper)
{
    State state;
    state.desktopLiveName = "Sonoma Horizon";
    EXPECT_EQ(AppearanceTexts::liveNote(state)->toStdString(),
              "Sonoma Horizon is a live wallpaper, so the dark background is used. Pick a picture to match it.");
    state.background.mode = BackgroundFile::Mode::image;
    EXPECT_EQ(AppearanceTexts::liveNote(state), std::nullopt);
    state.background.mode = BackgroundFile::Mode::desktop;
    state.desktopLiveName.reset();
    EXPECT_EQ(AppearanceTexts::liveNote(state), std::nullopt);
}

// No desktop draws the scene on its lock screen, so the caption never warns
// of a second clock.
TEST(AppearanceTexts, ClockCaptionSaysWhoseClockItIs)
{
    struct Case {
        std::optional<bool> ownClock;
        const char* caption;
    };
    for (const Case& c : {Case{std::nullopt, "The lock screen's own clock."},
                          Case{false, "The lock screen's own clock."},
                          Case{true, "Quorvalent draws the clock, so the depth effect can use it."}}) {
        State state;
        state.background.ownClock = c.ownClock;
        EXPECT_EQ(AppearanceTexts::clockCaption(state).toStdString(), c.caption);
    }
}

TEST(AppearanceTexts, DepthCaptionFirstRuleThatApplies)
{
    const std::string standard = "The wallpaper's subject steps in front of the clock or title.";
    const std::string noVideoSubject =
        "This video has no clear subject to bring forward. Try one with a person, animal or object.";
    const std::string noPictureSubject =
        "This picture has no clear subject to bring forward. Try a portrait or an object.";
    const std::string systemClock =
        "With the system clock, the subject steps in front of the title only in the other layouts.";

    struct Case {
        const char* name;
        State state;
        std::string caption;
    };
    State off = withBackground([](BackgroundFile& b) { b.depth = false; });
    off.depthProgress = 0.5;
    off.hasSubject = false;
    State preparing = withBackground([](BackgroundFile& b) { b.layout = SaverLayout::lyrics; });
    preparing.depthProgress = 0.999;
    State justStarted = preparing;
    justStarted.depthProgress = 0.0;
    State videoWithout = withBackground([](BackgroundFile&) {});
    videoWithout.hasSubject = false;
    videoWithout.wallpaperPath = "/home/u/.quorvalent/wallpaper-2.MOV";
    State pictureWithout = videoWithout;
    pictureWithout.wallpaperPath = "/home/u/.quorvalent/wallpaper-2.heic";
    State darkWithout = videoWithout;
    darkWithout.wallpaperPath.reset();

    for (const Case& c : {
             Case{"switched off", off, standard},
             Case{"preparing", preparing, "Finding the subject in every frame of the video… 99%"},
             Case{"just started", justStarted, "Finding the subject in every frame of the video… 0%"},
             Case{"video without subject", videoWithout, noVideoSubject},
             Case{"picture without subject", pictureWithout, noPictureSubject},
             Case{"dark background", darkWithout, noPictureSubject},
             Case{"classic, system clock", withBackground([](BackgroundFile&) {}), systemClock},
             Case{"classic set, system clock", withBackground([](BackgroundFile& b) {
                      b.layout = SaverLayout::classic;
                      b.ownClock = false;
                  }), systemClock},
             Case{"classic, own clock", withBackground([](BackgroundFile& b) { b.ownClock = true; }), standard},
             Case{"lyrics, system clock", withBackground([](BackgroundFile& b) { b.layout = SaverLayout::lyrics; }),
                  standard},
         }) {
        EXPECT_EQ(AppearanceTexts::depthCaption(c.state).toStdString(), c.caption) << c.name;
    }
}

} // namespace
} // namespace qv
