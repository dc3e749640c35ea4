// The picture tools of bench/ as one runs them on a machine without a
// display: each starts an X server of its own, writes its picture and ends
// with status 0; one that cannot write its picture,
// or is called wrongly, ends with a status of its own that says so. Neither
// ends by a signal.
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace qv {
namespace {

// A busy machine takes its time over a server, a scene and a picture.
constexpr double toolBound = 180;

// A home and a PATH, no display and no bus; the sanitizers' settings of the
// test, so that a sanitized tool is judged as the test is.
std::vector<std::string> toolEnvironment(const std::string& home)
{
    std::vector<std::string> environment = test::environmentWithHome(home);
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    return environment;
}

std::string howItEnded(int status)
{
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return "exited with " + std::to_string(WEXITSTATUS(status));
}

TEST(PictureToolsTest, EndWithAStatusOfTheirOwnNeverBySignal)
{
    const test::TempDir home;
    const std::string missingFolder = home / "no/such/folder/shot.png";
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
        int code;
        QSize picture;
    } cases[] = {
        {"qv-shot", QV_SHOT, {"--demo", "--size", "640x400", home / "scene.png"}, 0, {640, 400}},
        {"qv-settings-shot", QV_SETTINGS_SHOT, {"--size", "700x600", home / "settings.png"}, 0, {700, 600}},
        {"qv-shot, no folder for the picture", QV_SHOT, {"--demo", "--size", "640x400", missingFolder}, 1, {}},
        {"qv-settings-shot, no folder for the picture", QV_SETTINGS_SHOT, {missingFolder}, 1, {}},
        {"qv-shot, an unknown option", QV_SHOT, {"--no-such-option", home / "never.png"}, 2, {}},
    };
    for (const auto& c : cases) {
        const auto run = test::runProgramWithin(toolBound, c.program, c.arguments, toolEnvironment(home.path()));
        ASSERT_TRUE(run) << c.what << " did not end";
        EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == c.code)
            << c.what << " " << howItEnded(run->status) << ", not " << c.code << "\n" << run->output;
        if (c.picture.isValid()) {
            const QImage picture(QString::fromStdString(c.arguments.back()));
            EXPECT_EQ(picture.size(), c.picture) << c.what;
        }
    }
}

} // namespace
} // namespace qv
