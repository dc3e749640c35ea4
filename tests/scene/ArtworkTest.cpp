#include "scene/logic/Artwork.h"
#include "scene/logic/HsbColor.h"

#include <gtest/gtest.h>

#include <map>

namespace qv {
namespace {

struct HashCase {
    std::string seed;
    uint32_t hash;
    uint32_t degrees; // hash mod 360
};

class ArtworkHashTest : public testing::TestWithParam<HashCase> {};

TEST_P(ArtworkHashTest, HashAndHue)
{
    const HashCase& c = GetParam();
    EXPECT_EQ(Artwork::hash(c.seed), c.hash) << c.seed;
    EXPECT_DOUBLE_EQ(Artwork::hue(c.seed), c.degrees / 360.0) << c.seed;
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, ArtworkHashTest,
    testing::Values(HashCase{"", 7, 7},
                    HashCase{"a", 314, 314},
                    // Unicode scalar values, not bytes: é is 233, the emoji one value above 0xFFFF.
                    HashCase{"\xC3\xA9", 450, 90},
                    HashCase{"\xF0\x9F\x98\x80", 128729, 209},
                    // Long enough to wrap around 32 bits.
                    HashCase{"quorvalent", 302040888, 168},
                    HashCase{"dotfiles", 1567171541, 101},
                    // An ill-formed byte counts as U+FFFD.
                    HashCase{"a\xFF" "z", 2333399, 239}));

void expectColor(const Rgba& actual, const Rgba& expected)
{
    EXPECT_NEAR(actual.red, expected.red, 1e-9);
    EXPECT_NEAR(actual.green, expected.green, 1e-9);
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9);
    EXPECT_NEAR(actual.opacity, expected.opacity, 1e-9);
}

struct GradientCase {
    double hue;
    double secondHue;
    Rgba first;
    Rgba second;
};

class ArtworkGradientTest : public testing::TestWithParam<GradientCase> {};

// A light tint of the hue to a darker, more saturated neighbour, wrapping
// past the end of the colour wheel.
TEST_P(ArtworkGradientTest, Stops)
{
    const GradientCase& c = GetParam();
    EXPECT_NEAR(Artwork::secondHue(c.hue), c.secondHue, 1e-12);
    const auto stops = Artwork::gradient(c.hue);
    expectColor(stops[0].color, c.first);
    expectColor(stops[1].color, c.second);
    EXPECT_EQ(stops[0].location, 0);
    EXPECT_EQ(stops[1].location, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Hues, ArtworkGradientTest,
    testing::Values(GradientCase{7 / 360.0, 7 / 360.0 + 0.08, {0.8, 0.411333333333, 0.36, 1}, {0.45, 0.32295, 0.135, 1}},
                    GradientCase{0.95, 0.03, {0.8, 0.36, 0.492, 1}, {0.45, 0.1917, 0.135, 1}},
                    GradientCase{0.5, 0.58, {0.36, 0.8, 0.8, 1}, {0.135, 0.2988, 0.45, 1}},
                    GradientCase{0.92, 0.0, {0.8, 0.36, 0.5712, 1}, {0.45, 0.135, 0.135, 1}}));

TEST(ArtworkTest, SeedsOfTheSameHueGetTheSameTile)
{
    // 7 × 31 + 97 = 314 and 7 × 31 + 457 = 674 = 314 + 360.
    ASSERT_NE(Artwork::hash("a"), Artwork::hash("\xC7\x89"));
    EXPECT_EQ(Artwork{.seed = "a"}.gradient(), Artwork{.seed = "\xC7\x89"}.gradient());
}

TEST(ArtworkTest, HsbPrimariesAndGreys)
{
    expectColor(hsbColor(0, 1, 1), {1, 0, 0, 1});
    expectColor(hsbColor(1.0 / 3, 1, 1), {0, 1, 0, 1});
    expectColor(hsbColor(2.0 / 3, 1, 1), {0, 0, 1, 1});
    expectColor(hsbColor(1.0, 1, 1), {1, 0, 0, 1}); // the wheel wraps
    expectColor(hsbColor(0.3, 0, 0.5, 0.25), {0.5, 0.5, 0.5, 0.25});
    expectColor(hsbColor(0.999999999, 1, 1), {1, 0, 6e-9, 1});
}

// The pictures found, by resource name; the lookup counts its calls.
struct FakeResources {
    std::map<std::string, std::string> pictures;
    std::vector<std::string> asked;

    AgentIcon icons()
    {
        return AgentIcon([this](const std::string& name) -> std::optional<std::string> {
            asked.push_back(name);
            const auto found = pictures.find(name);
            if (found == pictures.end())
                return std::nullopt;
            return found->second;
        });
    }
};

TEST(ArtworkTest, AgentPictureReplacesTheTileOnlyWhenThereIsOne)
{
    FakeResources resources{.pictures = {{"agent-claude.png", ":/claude"}}};
    AgentIcon icons = resources.icons();
    const Artwork claude{.seed = "web", .symbol = "pencil", .s = 1, .agent = "Claude"};
    EXPECT_EQ(claude.picture(icons), ":/claude");
    // An agent without a picture shows the tile, not an empty square.
    const Artwork gemini{.seed = "web", .symbol = "pencil", .s = 1, .agent = "Gemini"};
    EXPECT_EQ(gemini.picture(icons), std::nullopt);
    const Artwork none{.seed = "web", .symbol = "pencil", .s = 1, .agent = std::nullopt};
    EXPECT_EQ(none.picture(icons), std::nullopt);
    EXPECT_EQ(resources.asked, (std::vector<std::string>{"agent-claude.png", "agent-gemini.png"}));
}

struct KeyCase {
    std::string agent;
    std::string key;
};

class AgentIconKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(AgentIconKeyTest, Normalised)
{
    EXPECT_EQ(AgentIcon::key(GetParam().agent), GetParam().key) << GetParam().agent;
}

INSTANTIATE_TEST_SUITE_P(Names, AgentIconKeyTest,
                         testing::Values(KeyCase{"Claude", "claude"}, KeyCase{"Codex", "codex"},
                                         KeyCase{"OpenCode", "opencode"}, KeyCase{"Open Code", "opencode"},
                                         KeyCase{"OPEN-CODE", "opencode"}, KeyCase{"open_code!", "opencode"},
                                         KeyCase{"GPT-5 Codex", "gpt5codex"},
                                         KeyCase{"\xC3\x89QUIPE", "\xC3\xA9quipe"}, // É lower-cases to é
                                         KeyCase{"--- ", ""}, KeyCase{"", ""}));

TEST(AgentIconTest, NamesThatDifferInCaseOrPunctuationShareOneEntry)
{
    FakeResources resources{.pictures = {{"agent-opencode.png", ":/opencode"}}};
    AgentIcon icons = resources.icons();
    for (const char* name : {"Open Code", "opencode", "OPEN-CODE", "OpenCode"})
        EXPECT_EQ(icons.image(name), ":/opencode") << name;
    EXPECT_EQ(resources.asked, (std::vector<std::string>{"agent-opencode.png"}));
    EXPECT_EQ(icons.cachedKeys(), 1u);
}

// Misses are kept as well: no redraw asks the resources again.
TEST(AgentIconTest, MissesAreCached)
{
    FakeResources resources;
    AgentIcon icons = resources.icons();
    for (int redraw = 0; redraw < 3; ++redraw) {
        EXPECT_EQ(icons.image("Gemini"), std::nullopt);
        EXPECT_EQ(icons.image("Claude"), std::nullopt);
    }
    EXPECT_EQ(resources.asked, (std::vector<std::string>{"agent-gemini.png", "agent-claude.png"}));
    // A picture that turns up later is seen only by a new cache (a restart).
    resources.pictures["agent-claude.png"] = ":/claude";
    EXPECT_EQ(icons.image("Claude"), std::nullopt);
    EXPECT_EQ(resources.icons().image("Claude"), ":/claude");
}

TEST(AgentIconTest, NameWithoutLettersLooksUpTheBareResource)
{
    FakeResources resources{.pictures = {{"agent-.png", ":/bare"}}};
    AgentIcon icons = resources.icons();
    EXPECT_EQ(icons.image("+++"), ":/bare");
    EXPECT_EQ(icons.image(""), ":/bare");
    EXPECT_EQ(resources.asked, (std::vector<std::string>{"agent-.png"}));
}

TEST(AgentIconTest, WithoutALookupEveryAnswerIsNothing)
{
    AgentIcon icons{AgentIcon::Lookup{}};
    EXPECT_EQ(icons.image("Claude"), std::nullopt);
    EXPECT_EQ(icons.cachedKeys(), 1u);
}

} // namespace
} // namespace qv
