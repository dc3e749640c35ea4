// The desktop and clock checks mirror what the desktop says into the
// appearance document, and write it only when that changed.
#include "core/store/AppearanceFile.h"
#include "tests/app/WallpaperFixture.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(ClockCheck, MirrorsTheDesktopsClockAndWritesOnlyOnAChange)
{
    using Reading = SystemClockSettings::Reading;
    struct Case {
        const char* name;
        Reading atStart; // mirrored by the start-up check
        Reading later;   // at the next check
        bool writes;     // the later check
        std::optional<std::string> font;
        std::optional<double> weight;
    };
    const Reading face{.font = "serif", .weight = 700};
    const std::vector<Case> cases = {
        {"the desktop says nothing", {}, {}, false, std::nullopt, std::nullopt},
        {"a face and weight appear", {}, face, true, "serif", 700},
        {"the same face and weight", face, face, false, "serif", 700},
        {"another weight", face, {.font = "serif", .weight = 400}, true, "serif", 400},
        {"the weight removed", face, {.font = "serif"}, true, "serif", std::nullopt},
        {"nothing said any more", face, {}, true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness::Options options = Wallpapers::options(R"({"mode":"black"})");
        options.clock = c.atStart;
        AppHarness app(options);
        EXPECT_EQ(Background::read(app.home.path()).clockFont, c.atStart.font);
        EXPECT_EQ(Background::read(app.home.path()).clockWeight, c.atStart.weight);
        app.clockSettings.reading = c.later;
        SignalCount written(app.model(), &AppModel::appearanceChanged);
        app.model().checkClock();
        app.model().checkClock();
        EXPECT_EQ(written(), c.writes ? 1 : 0);
        const BackgroundFile stored = Background::read(app.home.path());
        EXPECT_EQ(stored, app.model().background());
        EXPECT_EQ(stored.clockFont, c.font);
        EXPECT_EQ(stored.clockWeight, c.weight);
        // No desktop's screen saver draws this scene over its own clock.
        EXPECT_FALSE(app.model().systemClockOnSaver());
        EXPECT_FALSE(app.model().property("systemClockOnSaver").toBool());
    }
}

TEST(DesktopCheck, MirrorsALiveWallpapersNameAndWritesOnlyOnAChange)
{
    AppHarness app(Wallpapers::options(R"({"mode":"desktop","glass":"clear"})"));
    AppModel& model = app.model();
    SignalCount written(model, &AppModel::appearanceChanged);
    model.checkDesktop();
    EXPECT_EQ(model.desktopLiveName(), std::nullopt);
    EXPECT_EQ(written(), 0) << "a picture on the desktop, as recorded";

    // A desktop that shows a live wallpaper, and no picture.
    app.desktop.picture.reset();
    app.desktop.provider = "org.example.wallpaper.aurora";
    model.checkDesktop();
    model.checkDesktop();
    EXPECT_EQ(model.desktopLiveName(), "Aurora");
    EXPECT_EQ(model.property("desktopLiveName").toString(), "Aurora");
    EXPECT_EQ(written(), 1);
    EXPECT_EQ(Background::read(app.home.path()).desktopLive, "Aurora");
    EXPECT_EQ(Background::read(app.home.path()).glass, GlassLevel::clear) << "the rest of the document is kept";

    app.desktop.picture = app.home / Wallpapers::desktop;
    app.desktop.provider = "org.example.wallpaper.image";
    model.checkDesktop();
    EXPECT_EQ(model.desktopLiveName(), std::nullopt);
    EXPECT_EQ(written(), 2);
    EXPECT_EQ(Background::read(app.home.path()).desktopLive, std::nullopt);
}

} // namespace
} // namespace qv::test
