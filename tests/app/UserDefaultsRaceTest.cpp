// Another program saving the settings file in place (a shell's ">", an editor
// that truncates and writes again) while the application saves it: the file
// is empty or half written for a moment, and neither it nor the other
// program's keys may be lost for that.
#include "app/model/UserDefaults.h"
#include "app/model/WindowFrame.h"
#include "core/sys/Files.h"
#include "tests/app/UserSettingsFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

using Json = nlohmann::json;
using test::logLinesWith;

using UserDefaultsRaceTest = test::UserSettingsTest;

QRect frameAt(int x)
{
    return QRect(x, 50, 780, 860);
}

Json frameJson(int x)
{
    return Json{{"x", x}, {"y", 50}, {"width", 780}, {"height", 860}};
}

TEST_F(UserDefaultsRaceTest, ASaveInPlaceHalfwayThroughIsWaitedFor)
{
    struct Case {
        const char* name;
        const char* meanwhile; // what the file holds between truncation and write
    };
    const std::vector<Case> cases = {
        {"truncated", ""},
        {"half written", R"({"catalogURL": "https://pictures.example.org/wallpa)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeByHand(R"({"catalogURL": "https://a.example.org/c.json"})");
        UserDefaults defaults(settingsPath(), clock, &scheduler);
        const size_t toldBefore = logLinesWith("not saved yet");

        // The program truncates the file, and writes it two seconds later.
        writeInPlace(c.meanwhile);
        WindowFrame::save(defaults, "QuorvalentMain", frameAt(40));
        EXPECT_EQ(readWholeFile(settingsPath()), c.meanwhile) << "neither replaced";
        EXPECT_TRUE(keptAside().empty()) << "nor moved aside";
        clock.advance(1);
        scheduler.fire();
        EXPECT_EQ(readWholeFile(settingsPath()), c.meanwhile);
        clock.advance(1);
        writeInPlace(R"({"catalogURL": "https://pictures.example.org/wallpapers/catalog.json", "recapOnReturn": false})");
        scheduler.fire();

        EXPECT_EQ(written(), Json::parse(R"({
          "catalogURL": "https://pictures.example.org/wallpapers/catalog.json",
          "recapOnReturn": false,
          "QuorvalentMain": {"x": 40, "y": 50, "width": 780, "height": 860}
        })")) << "the program's keys and the application's change";
        EXPECT_TRUE(keptAside().empty());
        EXPECT_FALSE(defaults.readPartly());
        EXPECT_EQ(scheduler.liveTimers(), 0u) << "no more tries once saved";
        EXPECT_EQ(logLinesWith("not saved yet"), toldBefore + 1) << "told once, whatever the tries";
    }
}

TEST_F(UserDefaultsRaceTest, RepeatedSavesInPlaceWhileTheWindowMovesLoseNothing)
{
    // The program rereads the file, truncates it and writes it back with its
    // own counter two seconds later, again and again; the window moves every
    // half second, and the application's timer tries once a second.
    writeByHand(R"({"catalogURL": "https://a.example.org/c.json", "theirs": 0})");
    UserDefaults defaults(settingsPath(), clock, &scheduler);
    std::optional<Json> beingSaved;
    double writesAt = 0;
    int lastWrite = 0;
    for (int step = 1; step <= 60; ++step) {
        if (!beingSaved && step % 6 == 1) {
            beingSaved = Json::parse(readWholeFile(settingsPath()));
            writeInPlace("");
            writesAt = clock.now() + 2;
        } else if (beingSaved && clock.now() >= writesAt) {
            (*beingSaved)["theirs"] = lastWrite = step;
            writeInPlace(beingSaved->dump(2));
            beingSaved.reset();
        }
        WindowFrame::save(defaults, "QuorvalentMain", frameAt(step));
        if (step % 2 == 0)
            scheduler.fire();
        clock.advance(0.5);
        ASSERT_TRUE(keptAside().empty()) << "step " << step;
    }
    if (beingSaved) {
        (*beingSaved)["theirs"] = lastWrite = 61;
        writeInPlace(beingSaved->dump(2));
    }
    scheduler.fire();

    EXPECT_EQ(written(), (Json{{"catalogURL", "https://a.example.org/c.json"},
                               {"theirs", lastWrite},
                               {"QuorvalentMain", frameJson(60)}}));
    EXPECT_EQ(scheduler.liveTimers(), 0u);
}

TEST_F(UserDefaultsRaceTest, AFileHeldOpenForWritingIsNeverJudgedBroken)
{
    writeByHand(R"({"catalogURL": "https://a.example.org/c.json"})");
    UserDefaults defaults(settingsPath(), clock, &scheduler);
    {
        // Truncated, and written only after a long pause.
        const UniqueFd writer = openFile(settingsPath(), O_WRONLY | O_TRUNC);
        if (!beingWritten(settingsPath()))
            GTEST_SKIP() << "no file leases here: " << std::strerror(errno);
        WindowFrame::save(defaults, "QuorvalentMain", frameAt(40));
        for (int second = 0; second < 30; ++second) {
            clock.advance(1);
            scheduler.fire();
        }
        EXPECT_TRUE(keptAside().empty());
        writeAll(writer.get(), R"({"recapOnReturn": false})", settingsPath());
    }
    scheduler.fire();
    EXPECT_EQ(written(), (Json{{"recapOnReturn", false}, {"QuorvalentMain", frameJson(40)}}));
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(UserDefaultsRaceTest, AFileThatKeepsChangingIsJudgedOnlyOnceItStandsStill)
{
    writeByHand(R"({"recapOnReturn": false})");
    UserDefaults defaults(settingsPath(), clock, &scheduler);
    writeInPlace(R"({"recapOnReturn": false, "passwordRoom": )");
    WindowFrame::save(defaults, "QuorvalentMain", frameAt(40));
    // Another few bytes every few seconds, never whole: the file is still being written.
    for (int second = 1; second <= 40; ++second) {
        clock.advance(1);
        if (second % 5 == 0)
            writeInPlace(R"({"recapOnReturn": false, "passwordRoom": )" + std::string(second / 5, ' '));
        scheduler.fire();
        ASSERT_TRUE(keptAside().empty()) << "second " << second;
    }
    // Then it stands still, and counts as broken.
    clock.advance(10);
    scheduler.fire();
    ASSERT_EQ(keptAside().size(), 1u);
    EXPECT_EQ(written(), (Json{{"recapOnReturn", false}, {"QuorvalentMain", frameJson(40)}}));
    EXPECT_TRUE(defaults.readPartly());
}

} // namespace
} // namespace qv
