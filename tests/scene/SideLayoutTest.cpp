#include "scene/logic/LayoutPill.h"
#include "scene/logic/PlayerColumn.h"
#include "scene/logic/QueueList.h"
#include "scene/logic/SideLayout.h"
#include "scene/logic/SymbolGlyphs.h"
#include "tests/scene/SideSessions.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Content = SideLayout::Content;

struct ContentCase {
    const char* name;
    SaverLayout layout;
    bool hasStream;
    std::string narration;
    Content content;
    std::string narrationText;
};

class SideContentTest : public testing::TestWithParam<ContentCase> {};

TEST_P(SideContentTest, TrailingColumn)
{
    const ContentCase& c = GetParam();
    SideLayout side{.layout = c.layout};
    side.session = test::sideSession("a");
    side.session.narration = c.narration;
    if (c.hasStream)
        side.session.stream.push_back({"Hello.", test::sideNow, 0});
    EXPECT_EQ(side.content(), c.content) << c.name;
    EXPECT_EQ(side.narrationText(), c.narrationText) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SideContentTest,
    testing::Values(ContentCase{"queue", SaverLayout::queue, true, "", Content::queue, "Waiting for the first reply…"},
                    // Any layout but lyrics draws the queue.
                    ContentCase{"classic", SaverLayout::classic, true, "Says", Content::queue, "Says"},
                    ContentCase{"lyrics with lines", SaverLayout::lyrics, true, "", Content::lyrics,
                                "Waiting for the first reply…"},
                    ContentCase{"lyrics, no lines, no narration", SaverLayout::lyrics, false, "", Content::narration,
                                "Waiting for the first reply…"},
                    ContentCase{"lyrics, no lines, a narration", SaverLayout::lyrics, false, "Reading the tests.",
                                Content::narration, "Reading the tests."}));

TEST(SideLayoutTest, UsageLineOnlyWithUsage)
{
    SideLayout side;
    EXPECT_EQ(side.usageText(), std::nullopt);
    TokenUsage usage;
    usage.input = 12000;
    usage.output = 400;
    usage.cost = 1.5;
    side.todayUsage = usage;
    EXPECT_EQ(side.usageText(), "$1.50 · 12k tokens today");
}

struct FrameCase {
    SceneSize size;
    double topInset;
    double bottomInset;
    double columnHeight;
    SceneRect player;
    SceneRect trailing;
    double spacer;
};

class SideFrameTest : public testing::TestWithParam<FrameCase> {};

void expectRect(const SceneRect& actual, const SceneRect& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// Both columns stand on the bottom inset; the spacer takes what the fixed
// fractions (0.935 W) leave, and never less than 0.06 W.
TEST_P(SideFrameTest, Columns)
{
    const FrameCase& c = GetParam();
    const SideLayout side{.size = c.size, .topInset = c.topInset, .bottomInset = c.bottomInset};
    expectRect(side.playerFrame(c.columnHeight), c.player);
    expectRect(side.trailingFrame(), c.trailing);
    EXPECT_NEAR(side.spacerWidth(), c.spacer, 1e-9);
    EXPECT_GE(side.spacerWidth() + 1e-9, c.size.width * SideLayout::spacerMinimum);
    const SceneRect player = side.playerFrame(c.columnHeight);
    EXPECT_NEAR(player.x + player.width + side.spacerWidth(), side.trailingFrame().x, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SideFrameTest,
    testing::Values(
        // 1000 × 600 with the corner clock (0.12 H) and no password room (0.065 H).
        FrameCase{{1000, 600}, 72, 39, 300, {60, 261, 360, 300}, {545, 72, 400, 489}, 125},
        // The big clock's inset (0.3 H) and room for the password field (0.3 H).
        FrameCase{{1920, 1080}, 324, 324, 380, {115.2, 376, 691.2, 380}, {1046.4, 324, 768, 432}, 240},
        FrameCase{{320, 200}, 60, 13, 0, {19.2, 187, 115.2, 0}, {174.4, 60, 128, 127}, 40}));

struct TitleCase {
    SceneRect title;       // in the player column
    double columnHeight;
    SceneRect inScene;
};

class SideTitleFrameTest : public testing::TestWithParam<TitleCase> {};

// The title's frame in the scene before the card layer's drift: the
// column's place in the layout plus the title's place in the column.
TEST_P(SideTitleFrameTest, InSceneCoordinates)
{
    const TitleCase& c = GetParam();
    const SideLayout side{.size = {1000, 600}, .topInset = 72, .bottomInset = 39};
    expectRect(side.titleFrameInScene(c.title, c.columnHeight), c.inScene);
}

INSTANTIATE_TEST_SUITE_P(Frames, SideTitleFrameTest,
                         testing::Values(TitleCase{{0, 0, 360, 72}, 300, {60, 261, 360, 72}},
                                         TitleCase{{0, 0, 360, 36}, 264, {60, 297, 360, 36}},
                                         TitleCase{{12, 8, 300, 40}, 300, {72, 269, 300, 40}}));

TEST(LayoutPillTest, ItemsInOrder)
{
    ASSERT_EQ(LayoutPill::items.size(), 2u);
    EXPECT_EQ(LayoutPill::items[0].symbol, "quote.bubble.fill");
    EXPECT_EQ(LayoutPill::items[0].layout, SaverLayout::lyrics);
    EXPECT_EQ(LayoutPill::items[1].symbol, "list.bullet");
    EXPECT_EQ(LayoutPill::items[1].layout, SaverLayout::queue);
}

struct PillCase {
    SaverLayout layout;
    bool hasAction;
    bool lyricsCurrent;
    bool queueCurrent;
    std::optional<SaverLayout> tapLyrics;
    std::optional<SaverLayout> tapQueue;
};

class LayoutPillStateTest : public testing::TestWithParam<PillCase> {};

// A tap hands over the item's layout, also the one already shown; without a
// layout action both items are disabled.
TEST_P(LayoutPillStateTest, CurrentItemAndTaps)
{
    const PillCase& c = GetParam();
    const LayoutPill pill{.layout = c.layout, .s = 1, .hasAction = c.hasAction};
    EXPECT_EQ(pill.enabled(), c.hasAction);
    EXPECT_EQ(pill.isCurrent(LayoutPill::items[0]), c.lyricsCurrent);
    EXPECT_EQ(pill.isCurrent(LayoutPill::items[1]), c.queueCurrent);
    EXPECT_EQ(pill.tap(0), c.tapLyrics);
    EXPECT_EQ(pill.tap(1), c.tapQueue);
    EXPECT_EQ(pill.tap(2), std::nullopt);
    for (const LayoutPill::Item& item : LayoutPill::items) {
        EXPECT_EQ(pill.symbolColor(item), pill.isCurrent(item) ? Rgba::black() : Rgba::white(0.75));
        EXPECT_EQ(pill.capsuleColor(item), pill.isCurrent(item) ? Rgba::white(0.9) : Rgba::clear());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutPillStateTest,
    testing::Values(PillCase{SaverLayout::lyrics, true, true, false, SaverLayout::lyrics, SaverLayout::queue},
                    PillCase{SaverLayout::queue, true, false, true, SaverLayout::lyrics, SaverLayout::queue},
                    PillCase{SaverLayout::queue, false, false, true, std::nullopt, std::nullopt},
                    PillCase{SaverLayout::classic, true, false, false, SaverLayout::lyrics, SaverLayout::queue}));

// A symbol the glyph table does not know would show the fallback sparkle.
TEST(SideLayoutTest, EverySymbolOfTheSideLayoutsHasAGlyph)
{
    std::vector<std::string_view> symbols = {PlayerColumn::previousSymbol, PlayerColumn::nextSymbol,
                                             PlayerColumn::checkmarkSymbol, "pause.fill", "play.fill"};
    for (const LayoutPill::Item& item : LayoutPill::items)
        symbols.push_back(item.symbol);
    for (AgentStatus status : {AgentStatus::working, AgentStatus::waiting, AgentStatus::paused, AgentStatus::done,
                               AgentStatus::idle}) {
        symbols.push_back(PlayerColumn::headerSymbol(status));
        symbols.push_back(QueueList::rowSymbol(status));
    }
    for (std::string_view symbol : symbols)
        EXPECT_TRUE(SymbolGlyphs::knows(symbol)) << symbol;
}

} // namespace
} // namespace qv
