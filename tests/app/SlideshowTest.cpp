#include "app/linux/GnomeSlideshow.h"
#include "core/sys/Clock.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// 2023-11-14 00:00 UTC
constexpr double midnight = 1'699'920'000.0;

const char* const dayAndNight = R"(<background>
  <starttime><year>2023</year><month>11</month><day>14</day><hour>6</hour><minute>0</minute><second>0</second></starttime>
  <static><duration>43200.0</duration><file>/usr/share/backgrounds/day.jpg</file></static>
  <transition type="overlay"><duration>3600.0</duration><from>/usr/share/backgrounds/day.jpg</from><to>/usr/share/backgrounds/night.jpg</to></transition>
  <static><duration>39600.0</duration><file>/usr/share/backgrounds/night.jpg</file></static>
</background>)";

TEST(Slideshow, PicksTheSlideOfTheMoment)
{
    struct Case {
        const char* name;
        double at;
        double utcOffset;
        std::optional<std::string> picture;
    };
    const std::vector<Case> cases = {
        {"morning", midnight + 7 * 3600, 0, "/usr/share/backgrounds/day.jpg"},
        {"during the fade", midnight + 18.5 * 3600, 0, "/usr/share/backgrounds/day.jpg"},
        {"evening", midnight + 20 * 3600, 0, "/usr/share/backgrounds/night.jpg"},
        {"before dawn: the cycle repeats backwards", midnight + 5 * 3600, 0, "/usr/share/backgrounds/night.jpg"},
        {"next day", midnight + 86400 + 8 * 3600, 0, "/usr/share/backgrounds/day.jpg"},
        {"east of UTC it is already evening", midnight + 16 * 3600, 5 * 3600, "/usr/share/backgrounds/night.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slideshowPicture(dayAndNight, c.at, c.utcOffset), c.picture);
    }
}

TEST(Slideshow, OddDocuments)
{
    EXPECT_EQ(slideshowPicture("", midnight, 0), std::nullopt);
    EXPECT_EQ(slideshowPicture("<background/>", midnight, 0), std::nullopt);
    EXPECT_EQ(slideshowPicture("<html><file>/a.jpg</file></html>", midnight, 0), std::nullopt);
    // No start time: the first picture.
    EXPECT_EQ(slideshowPicture("<background><static><duration>10</duration><file>/a.jpg</file></static>"
                               "<static><duration>10</duration><file>/b.jpg</file></static></background>",
                               midnight, 0),
              "/a.jpg");
    // Durations that cannot be read: the first picture.
    EXPECT_EQ(slideshowPicture("<background><starttime><year>2020</year></starttime>"
                               "<static><file>/a.jpg</file></static></background>",
                               midnight, 0),
              "/a.jpg");
}

} // namespace
} // namespace qv::test
