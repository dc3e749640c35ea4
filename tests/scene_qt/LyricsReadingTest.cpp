#include "scene/qt/items/LyricsView.h"
#include "scene/qt/models/SceneFeed.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/support/FeedHarness.h"
#include "tests/support/QtWait.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

// A lyrics view on a feed whose clock the test sets.
struct Reading {
    Reading()
    {
        view.setParentItem(window.contentItem());
        view.setSize({400, 300});
        view.setFeed(&feed);
    }

    // Made before the window and the view.
    QGuiApplication& app = application();
    FeedHarness harness;
    SceneFeed feed{harness.feed(), harness.clock()};
    QQuickWindow window;
    LyricsView view;
};

// The panel's reading checks run on their own, though only the one that can
// move the cursor wakes the view: it reads on to the last line, rests there,
// and reads on again when a line comes. The test's clock stands far past
// every dwell, so each move waits only for the view's own check.
TEST(LyricsReading, ReadsOnByItselfToTheLastLineAndOnWhenALineComes)
{
    Reading reading;
    FeedHarness& harness = reading.harness;
    LyricsView& view = reading.view;
    const double at = harness.clock().now();
    std::vector<StreamLine> lines = {{"One.", at, 0}, {"Two.", at, 1}};
    view.setLines(streamList(lines));
    view.setActive(true);
    ASSERT_EQ(view.currentText(), "One.");

    const auto readsOnTo = [&](const char* text) {
        return runUntil([&] {
            harness.clock().advance(0.5);
            return view.currentText() == text;
        });
    };
    EXPECT_TRUE(readsOnTo("Two."));

    lines.push_back({"Three.", harness.clock().now(), 0});
    view.setLines(streamList(lines));
    EXPECT_EQ(view.currentText(), "Two.") << "a new line keeps the cursor where it was";
    EXPECT_TRUE(readsOnTo("Three."));
}

// The view's check waits on the monotonic clock, the dwell on the wall clock:
// set forward (or after a suspend), the wall clock's move still comes within
// a few checks, not at the end of what the long line's dwell had left.
TEST(LyricsReading, AClockSetForwardMovesOnWithinAFewChecks)
{
    Reading reading;
    FeedHarness& harness = reading.harness;
    LyricsView& view = reading.view;
    const double at = harness.clock().now();
    const std::string longLine(4000, 'a');
    const double dwell = LyricsPanel::dwell(longLine, 1);
    ASSERT_GT(dwell, 60) << "a dwell far beyond the test's wait";
    view.setLines(streamList({{longLine, at, 0}, {"Two.", at, 1}}));
    view.setActive(true);
    ASSERT_EQ(view.currentText().size(), static_cast<qsizetype>(longLine.size()));

    harness.clock().advance(dwell + 1);
    EXPECT_TRUE(runUntil([&] { return view.currentText() == "Two."; }));
}

} // namespace
} // namespace qv::test
