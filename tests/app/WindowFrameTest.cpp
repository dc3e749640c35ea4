// A window's frame kept in the user defaults: what reads back, what counts as
// damaged, and when a saved frame still fits the screens.
#include "app/model/UserDefaults.h"
#include "app/model/WindowFrame.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(WindowFrame, ReadsBackWhatWasSavedAcrossInstances)
{
    test::TempDir home;
    const test::ManualClock clock;
    const std::string path = home.path() + "/settings.json";
    {
        UserDefaults defaults(path, clock);
        EXPECT_EQ(WindowFrame::saved(defaults, "QuorvalentMain"), std::nullopt);
        WindowFrame::save(defaults, "QuorvalentMain", QRect(-40, 25, 780, 860));
    }
    UserDefaults again(path, clock);
    EXPECT_EQ(WindowFrame::saved(again, "QuorvalentMain"), QRect(-40, 25, 780, 860));
}

TEST(WindowFrame, DamagedEntriesReadAsNone)
{
    test::TempDir home;
    const test::ManualClock clock;
    UserDefaults defaults(home.path() + "/settings.json", clock);
    for (const char* entry : {R"("780x860")", R"({"x": 1, "y": 2, "width": 780})",
                              R"({"x": 1, "y": 2, "width": 0, "height": 860})",
                              R"({"x": 1, "y": 2, "width": -780, "height": 860})",
                              R"({"x": "1", "y": 2, "width": 780, "height": 860})",
                              R"({"x": 1e300, "y": 2, "width": 780, "height": 860})"}) {
        defaults.set("QuorvalentMain", nlohmann::json::parse(entry));
        EXPECT_EQ(WindowFrame::saved(defaults, "QuorvalentMain"), std::nullopt) << entry;
    }
}

TEST(WindowFrame, FitsOnlyWholeOnOneScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1512, 982), QRect(1512, 0, 1920, 1080)};
    struct Case {
        QRect frame;
        bool fits;
    };
    for (const Case& c : {Case{QRect(366, 61, 780, 860), true}, Case{QRect(1600, 100, 780, 860), true},
                          Case{QRect(1200, 61, 780, 860), false}, Case{QRect(366, 200, 780, 860), false},
                          Case{QRect(-3000, 0, 780, 860), false}}) {
        EXPECT_EQ(WindowFrame::fits(c.frame, screens), c.fits) << c.frame.x() << "," << c.frame.y();
    }
    EXPECT_FALSE(WindowFrame::fits(QRect(0, 0, 780, 860), {}));
}

} // namespace
} // namespace qv
