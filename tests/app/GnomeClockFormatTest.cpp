// The scene's time of day counts hours as GNOME's clock-format says where
// that key exists, and as the locale does where it does not.
#include "app/linux/GnomeClockFormat.h"
#include "scene/logic/LockClock.h"
#include "tests/support/OwnGSettings.h"
#include "tests/support/Processes.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {
namespace {

constexpr double evening = 1709669100; // Tuesday 2024-03-05, 20:05 UTC
constexpr double morning = 1709625900; // 08:05 UTC
constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* insideMarker = "QV_INSIDE_OTHER_SCHEMAS";

// The time text as the scene asks for it, with the application's reader.
std::string sceneTimeText(double date, const std::string& locale)
{
    const ScopedEnv all("LC_ALL", locale);
    const ScopedEnv zone("TZ", "UTC");
    return LockClock::timeText(date, currentDateSettings());
}

class HourCycleFromGnome : public testing::Test {
protected:
    void SetUp() override
    {
        OwnGSettings::instance();
        setHourCycleReader(GnomeClockFormat::hourCycle);
    }
    void TearDown() override
    {
        OwnGSettings::instance().reset(interfaceSchema, "clock-format");
        setHourCycleReader({});
    }
};

TEST_F(HourCycleFromGnome, TheKeyDecidesOverTheLocale)
{
    struct Case {
        const char* locale;
        std::optional<std::string> clockFormat; // absent: never set, GNOME's default
        double date;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"en_US.UTF-8", "24h", evening, "20:05"},
        {"en_US.UTF-8", "24h", morning, "08:05"},
        {"en_US.UTF-8", "12h", evening, "8:05"},
        {"en_US.UTF-8", std::nullopt, evening, "20:05"},
        {"de_DE.UTF-8", "12h", evening, "8:05"},
        {"de_DE.UTF-8", "12h", morning, "8:05"},
        {"de_DE.UTF-8", "24h", evening, "20:05"},
        {"de_DE.UTF-8", std::nullopt, morning, "08:05"},
        {"ko_KR.UTF-8", "24h", evening, "20:05"},
        {"C", "12h", evening, "8:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.clockFormat.value_or("unset"));
        if (c.clockFormat)
            OwnGSettings::instance().setText(interfaceSchema, "clock-format", *c.clockFormat);
        else
            OwnGSettings::instance().reset(interfaceSchema, "clock-format");
        EXPECT_EQ(sceneTimeText(c.date, c.locale), c.text);
    }
}

// A change needs no restart: the next text counts hours the new way.
TEST_F(HourCycleFromGnome, AChangeShowsAtTheNextText)
{
    OwnGSettings::instance().setText(interfaceSchema, "clock-format", "12h");
    EXPECT_EQ(sceneTimeText(evening, "en_GB.UTF-8"), "8:05");
    OwnGSettings::instance().setText(interfaceSchema, "clock-format", "24h");
    EXPECT_EQ(sceneTimeText(evening, "en_GB.UTF-8"), "20:05");
}

TEST(GnomeClockFormatValue, OnlyGnomesTwoWordsAreAChoice)
{
    EXPECT_EQ(GnomeClockFormat::fromValue("24h"), HourCycle::twentyFour);
    EXPECT_EQ(GnomeClockFormat::fromValue("12h"), HourCycle::twelve);
    for (const char* other : {"", "24H", "12", "24h ", "am-pm"})
        EXPECT_EQ(GnomeClockFormat::fromValue(other), std::nullopt) << other;
}

// Where the key does not exist the locale decides, and nothing aborts as
// GSettings does when asked for an unknown schema or key. GSettings finds its
// schemas once per process, so each of these runs in a child that sees only
// the schemas given.
TEST(HourCycleWithoutTheKey, TheLocaleDecides)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    struct Case {
        const char* name;
        const char* schemas; // nullptr: none at all
    };
    const std::vector<Case> cases = {
        {"no GNOME schemas installed", nullptr},
        {"an older GNOME without the key", R"(<schemalist>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="color-scheme" type="s"><default>'default'</default></key>
  </schema>
</schemalist>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir folder;
        if (c.schemas) {
            ASSERT_TRUE(compileSchemas(folder, c.schemas));
        }
        std::vector<std::string> environment = ownSchemasEnvironment(folder);
        environment.push_back(std::string(insideMarker) + "=1");
        const Finished run =
            runProgram(self, {"--gtest_filter=InsideOtherSchemas.*", "--gtest_brief=1"}, environment);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
        EXPECT_EQ(run.output.find("[  SKIPPED ]"), std::string::npos) << run.output;
    }
}

TEST(InsideOtherSchemas, TheLocaleDecides)
{
    if (!std::getenv(insideMarker))
        GTEST_SKIP() << "runs inside HourCycleWithoutTheKey.TheLocaleDecides";
    setHourCycleReader(GnomeClockFormat::hourCycle);
    EXPECT_EQ(GnomeClockFormat::hourCycle(), std::nullopt);
    EXPECT_EQ(sceneTimeText(evening, "en_US.UTF-8"), "8:05");
    EXPECT_EQ(sceneTimeText(evening, "de_DE.UTF-8"), "20:05");
    EXPECT_EQ(sceneTimeText(morning, "de_DE.UTF-8"), "08:05");
    setHourCycleReader({});
}

} // namespace
} // namespace qv::test
