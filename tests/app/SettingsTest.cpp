#include "tests/app/AppHarness.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qv::test {
namespace {

using ::testing::Contains;

int countOf(const CallLog& log, const std::string& call)
{
    return static_cast<int>(std::count(log.begin(), log.end(), call));
}

nlohmann::json storedSettings(const AppHarness& app)
{
    return nlohmann::json::parse(app.home.read(".config/quorvalent/settings.json"));
}

// Each setter runs its effects on every assignment, also of the value it
// already has, and notifies only on a change.
TEST(Settings, EffectsRunEveryTimeNotificationsOnlyOnChange)
{
    AppHarness app({.launch = {.noWindow = true}});
    AppModel& model = app.model();
    int lockChanged = 0, roomChanged = 0, recapChanged = 0;
    QObject::connect(&model, &AppModel::lockScreenControlsChanged, [&] { ++lockChanged; });
    QObject::connect(&model, &AppModel::passwordRoomChanged, [&] { ++roomChanged; });
    QObject::connect(&model, &AppModel::recapOnReturnChanged, [&] { ++recapChanged; });

    for (bool value : {true, true, false, false}) {
        app.clearLog();
        const int64_t before = model.refreshCount();
        model.setLockScreenControls(value);
        EXPECT_THAT(app.log(), Contains(fmt::format("nowPlaying.setEnabled({})", value)));
        EXPECT_EQ(model.refreshCount(), before + 1);
        EXPECT_EQ(storedSettings(app)["lockScreenControls"], value);
    }
    EXPECT_EQ(lockChanged, 1);

    for (PasswordRoom room : {PasswordRoom::automatic, PasswordRoom::always, PasswordRoom::always}) {
        app.clearLog();
        model.setPasswordRoom(room);
        EXPECT_EQ(countOf(app.log(), "biometrics.check"), 1) << "the password rule runs again";
        EXPECT_EQ(storedSettings(app)["passwordRoom"], std::string(rawValue(room)));
    }
    EXPECT_EQ(roomChanged, 1);

    for (bool value : {true, false, false}) {
        model.setRecapOnReturn(value);
        EXPECT_EQ(storedSettings(app)["recapOnReturn"], value);
    }
    EXPECT_EQ(recapChanged, 1);
}

TEST(Settings, PasswordRoomFollowsBiometricsOnlyWhenAutomatic)
{
    struct Case {
        PasswordRoom room;
        bool fingerprint;
        bool raise;
    };
    const std::vector<Case> cases = {
        {PasswordRoom::automatic, false, true},
        {PasswordRoom::automatic, true, false},
        {PasswordRoom::always, true, true},
        {PasswordRoom::always, false, true},
        {PasswordRoom::never, false, false},
        {PasswordRoom::never, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} fingerprint={}", rawValue(c.room), c.fingerprint));
        AppHarness app({.launch = {.noWindow = true}});
        app.biometrics.answer = c.fingerprint;
        std::remove((app.home / ".quorvalent/control.json").c_str());
        app.model().setPasswordRoom(c.room);
        EXPECT_EQ(app.model().touchIDUsable(), c.fingerprint);
        EXPECT_EQ(app.feed().raiseForPassword(), c.raise);
        // Without biometrics the flag was raised at start, so only a lowered
        // flag is a change that publishes at once.
        EXPECT_EQ(pathExists(app.home / ".quorvalent/control.json"), !c.raise);
    }
}

// The fingerprint service answers when it can; meanwhile the rule holds on
// what was known, and the answer re-decides it when it comes.
TEST(Settings, PasswordRoomWaitsForTheFingerprintAnswer)
{
    AppHarness app({.launch = {.noWindow = true}});
    ASSERT_FALSE(app.model().touchIDUsable());
    ASSERT_TRUE(app.feed().raiseForPassword());
    app.biometrics.keepsQuestions = true;
    int changed = 0;
    QObject::connect(&app.model(), &AppModel::touchIDUsableChanged, [&] { ++changed; });

    app.model().setPasswordRoom(PasswordRoom::automatic);
    ASSERT_EQ(app.biometrics.kept.size(), 1u);
    EXPECT_FALSE(app.model().touchIDUsable()) << "nothing changes before the answer";
    EXPECT_TRUE(app.feed().raiseForPassword());

    std::remove((app.home / ".quorvalent/control.json").c_str());
    app.biometrics.answerKept(true);
    EXPECT_TRUE(app.model().touchIDUsable());
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(app.feed().raiseForPassword());
    EXPECT_TRUE(pathExists(app.home / ".quorvalent/control.json")) << "the lowered flag is published at once";

    // The same answer again changes nothing.
    app.model().setPasswordRoom(PasswordRoom::automatic);
    app.biometrics.answerKept(true);
    EXPECT_EQ(changed, 1);
}

TEST(Settings, ApprovalAlertsReportTheInstallError)
{
    AppHarness app({.launch = {.noWindow = true}});
    app.hooks.installError = "The hook isn't included in this copy of Quorvalent.";
    app.clearLog();
    app.model().setApprovalAlerts(true);
    EXPECT_THAT(app.log(), Contains("hooks.installHook"));
    EXPECT_THAT(app.log(), ::testing::Not(Contains("hooks.enable")));
    EXPECT_EQ(app.model().approvalAlertsError(), app.hooks.installError);
    EXPECT_FALSE(app.model().approvalAlerts());

    app.hooks.installError.reset();
    app.model().setApprovalAlerts(true);
    EXPECT_FALSE(app.model().approvalAlertsError());
    EXPECT_TRUE(app.model().approvalAlerts());
    app.model().setApprovalAlerts(false);
    EXPECT_FALSE(app.model().approvalAlerts());
}

TEST(Settings, PauseOnlyWhatHasAKnownProcess)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    app.processes.pidOf = {{"a", 42}};
    app.report({workingSession("a", now), workingSession("b", now)});
    app.model().refresh();
    app.clearLog();
    const int64_t before = app.model().refreshCount();
    app.model().setPaused(workingSession("b", now), true);
    EXPECT_EQ(app.model().refreshCount(), before) << "no process: nothing happens";
    app.model().setPaused(workingSession("a", now), true);
    EXPECT_THAT(app.log(), Contains("processes.pause(42)"));
    app.model().setPaused(workingSession("a", now), false);
    EXPECT_THAT(app.log(), Contains("processes.resume(42)"));
    EXPECT_EQ(app.model().refreshCount(), before + 2);
}

TEST(Settings, MediaCommandsActOnTheFocusedSession)
{
    AppHarness app({.launch = {.noWindow = true}});
    const double now = app.clock.now() + 31;
    app.processes.pidOf = {{"a", 5}, {"b", 6}};
    app.report({workingSession("a", now), workingSession("b", now - 1)});
    app.model().refresh();
    const std::string first = app.feed().focused()->id;
    app.clearLog();
    app.nowPlaying.commands.onToggle();
    EXPECT_THAT(app.log(), Contains(fmt::format("processes.pause({})", app.processes.pidOf.at(first))));
    app.nowPlaying.commands.onNext();
    EXPECT_NE(app.feed().focused()->id, first);
    app.nowPlaying.commands.onPrevious();
    EXPECT_EQ(app.feed().focused()->id, first);
}

} // namespace
} // namespace qv::test
