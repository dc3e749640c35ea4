#include "core/sys/Files.h"
#include "tests/app_process/FakeTrayWatcher.h"
#include "tests/support/FakeDesktopBus.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Processes.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"
#include "tests/support/XServer.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

const std::string appProgram = QV_APP_PROGRAM;

// Bounds that only keep a broken application from stalling the run; a
// loaded machine may need seconds to load the QML of the first window.
constexpr double startBound = 20;
constexpr double quitBound = 5;
// How long a started copy must keep running by itself.
constexpr double stayUp = 2;

constexpr const char* previewTitle = "Quorvalent Preview";
constexpr const char* settingsTitle = "Quorvalent";
constexpr const char* recapTitle = "While you were away";

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Signals the application and expects it to leave by itself with status 0.
testing::AssertionResult quitsOnSigterm(test::ChildProcess& app)
{
    int status = 0;
    if (!app.terminate(quitBound, status))
        return testing::AssertionFailure() << "still running " << quitBound << " s after SIGTERM:\n" << app.output();
    if (test::exitCode(status) != 0)
        return testing::AssertionFailure() << "wait status " << status << ":\n" << app.output();
    return testing::AssertionSuccess();
}

testing::AssertionResult keepsRunning(test::ChildProcess& app)
{
    int status = 0;
    if (app.waitUpTo(stayUp, status))
        return testing::AssertionFailure() << "left by itself with wait status " << status << ":\n" << app.output();
    return testing::AssertionSuccess();
}

// What the application finds around it: a display or none, a session bus,
// one that leads nowhere, or none.
struct Surroundings {
    std::optional<std::string> display;
    std::optional<std::string> busAddress;
};

// Each test has its own X server, session bus and home folders; the
// application's log lines reach its standard error when there is no journal.
class AppProcess : public testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/run/systemd/journal/socket", W_OK) == 0)
            GTEST_SKIP() << "the application logs to the journal here, so its log lines are not on its output";
        folder.makeFolder("home");
        folder.makeFolder("runtime");
        // The home is the real one (below): a catalogue fetched at start-up
        // would land there. A closed port on this machine keeps it off the network.
        folder.write("config/quorvalent/settings.json", R"({"catalogURL": "http://127.0.0.1:9/wallpapers/catalog.json"})");
        ::chmod((folder / "runtime").c_str(), 0700);
    }

    [[nodiscard]] Surroundings desktop() const { return {x.display(), bus.address()}; }

    // The application finds its home in the password database, not in HOME:
    // these tests start it only with --demo, which writes nothing there.
    std::vector<std::string> environment(const Surroundings& around) const
    {
        std::vector<std::string> list{
            "PATH=/usr/bin:/bin",
            "LANG=C.UTF-8",
            "HOME=" + folder / "home",
            "XDG_CONFIG_HOME=" + folder / "config",
            "XDG_CACHE_HOME=" + folder / "cache",
            "XDG_DATA_HOME=" + folder / "data",
            "XDG_RUNTIME_DIR=" + folder / "runtime",
            // Fingerprint and power queries find no system bus, as in CI.
            "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + folder / "no-system-bus",
        };
        if (around.display) {
            list.push_back("DISPLAY=" + *around.display);
            list.push_back("QT_QPA_PLATFORM=xcb");
        } else {
            list.push_back("QT_QPA_PLATFORM=offscreen");
        }
        if (around.busAddress)
            list.push_back("DBUS_SESSION_BUS_ADDRESS=" + *around.busAddress);
        return list;
    }

    [[nodiscard]] std::unique_ptr<test::ChildProcess> launch(const std::vector<std::string>& arguments,
                                                             const Surroundings& around) const
    {
        return std::make_unique<test::ChildProcess>(appProgram, arguments, environment(around));
    }

    [[nodiscard]] bool showsWithin(const std::string& title, double seconds) const
    {
        return test::waitFor([&] { return x.shows(title); }, seconds);
    }

    test::TempDir folder;
    test::XServer x;
    test::PrivateBus bus;
};

struct StartCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

class AppStart : public AppProcess, public testing::WithParamInterface<StartCase> {};

TEST_P(AppStart, RunsUntilSigterm)
{
    const StartCase& c = GetParam();
    const auto app = launch(c.arguments, desktop());
    ASSERT_TRUE(app->waitForOutput("Launched", startBound)) << app->output();
    for (const std::string& title : c.shown)
        EXPECT_TRUE(showsWithin(title, startBound)) << title << "\n" << app->output();
    EXPECT_TRUE(keepsRunning(*app));
    // Every window start-up queues has been shown by now.
    for (const std::string& title : c.hidden)
        EXPECT_FALSE(x.shows(title)) << title;
    EXPECT_TRUE(quitsOnSigterm(*app));
    EXPECT_EQ(app->output().find("] error:"), std::string::npos) << app->output();
}

INSTANTIATE_TEST_SUITE_P(
    Switches, AppStart,
    testing::Values(StartCase{"DemoWithoutWindow", {"--demo", "--no-window"}, {previewTitle}, {settingsTitle}},
                    StartCase{"DemoPreview", {"--demo", "--preview"}, {previewTitle, settingsTitle}, {}},
                    StartCase{"DemoRecap", {"--demo", "--no-window", "--show-recap"}, {previewTitle, recapTitle},
                              {settingsTitle}}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

struct SecondLaunchCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string command; // as the first copy logs it
    std::string window;  // the window the command opens
};

void PrintTo(const SecondLaunchCase& c, std::ostream* out)
{
    *out << c.name;
}

class SecondLaunch : public AppProcess, public testing::WithParamInterface<SecondLaunchCase> {};

TEST_P(SecondLaunch, HandsItsCommandToTheFirstAndExits)
{
    const SecondLaunchCase& c = GetParam();
    const auto first = launch({"--demo", "--no-window"}, desktop());
    ASSERT_TRUE(first->waitForOutput("Launched", startBound)) << first->output();
    ASSERT_TRUE(showsWithin(previewTitle, startBound)) << first->output();
    ASSERT_FALSE(x.shows(c.window));

    const auto second = launch(c.arguments, desktop());
    int status = 0;
    ASSERT_TRUE(second->waitUpTo(startBound, status)) << "the second launch keeps running:\n" << second->output();
    EXPECT_EQ(test::exitCode(status), 0) << second->output();
    EXPECT_EQ(second->output().find("Launched"), std::string::npos) << second->output();

    EXPECT_TRUE(first->waitForOutput("Command from another launch: " + c.command, startBound)) << first->output();
    EXPECT_TRUE(showsWithin(c.window, startBound)) << c.window;
    EXPECT_TRUE(quitsOnSigterm(*first));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SecondLaunch,
    testing::Values(SecondLaunchCase{"Plain", {}, "[]", settingsTitle},
                    SecondLaunchCase{"Preview", {"--preview"}, "[--preview]", settingsTitle},
                    // The switches arrive in one order whatever order they were given in.
                    SecondLaunchCase{"Recap", {"--show-recap", "--no-window"}, "[--no-window --show-recap]", recapTitle}),
    [](const testing::TestParamInfo<SecondLaunchCase>& info) { return std::string(info.param.name); });

// The tray's "Start Screen Saver" and the desktop entry's run the same code:
// the entry's `quorvalent --start-screen-saver` hands the request to the
// running copy, which opens no window for it; with no copy running, the
// launch itself starts the application and the screen saver.
TEST_F(AppProcess, TheDesktopEntryStartsTheScreenSaverThroughTheApplication)
{
    const std::string started = "Started the screen saver through org.gnome.ScreenSaver";
    test::FakeDesktopBus gnome(test::Desktop::gnome, bus.address());
    const auto first = launch({"--demo", "--no-window"}, desktop());
    ASSERT_TRUE(first->waitForOutput("Launched", startBound)) << first->output();

    const auto second = launch({"--start-screen-saver"}, desktop());
    int status = 0;
    ASSERT_TRUE(second->waitUpTo(startBound, status)) << "the second launch keeps running:\n" << second->output();
    EXPECT_EQ(test::exitCode(status), 0) << second->output();
    EXPECT_TRUE(first->waitForOutput(started, startBound)) << first->output();
    EXPECT_EQ(gnome.seen().started, std::vector<std::string>{"org.gnome.ScreenSaver /org/gnome/ScreenSaver"});
    EXPECT_FALSE(x.shows(settingsTitle));
    EXPECT_TRUE(quitsOnSigterm(*first));

    gnome.setScreenSaverActive(false);
    const auto alone = launch({"--demo", "--start-screen-saver"}, desktop());
    EXPECT_TRUE(alone->waitForOutput("Launched", startBound)) << alone->output();
    EXPECT_TRUE(alone->waitForOutput(started, startBound)) << alone->output();
    EXPECT_EQ(gnome.seen().started.size(), 2U);
    EXPECT_TRUE(quitsOnSigterm(*alone));
}

// A copy that quit gave up the name with its connection: the next launch
// runs by itself instead of handing its command to nobody.
TEST_F(AppProcess, TheLaunchAfterAQuitRunsItself)
{
    const auto first = launch({"--demo", "--no-window"}, desktop());
    ASSERT_TRUE(first->waitForOutput("Launched", startBound)) << first->output();
    ASSERT_TRUE(quitsOnSigterm(*first));

    const auto next = launch({"--demo", "--no-window"}, desktop());
    ASSERT_TRUE(next->waitForOutput("Launched", startBound)) << next->output();
    EXPECT_TRUE(showsWithin(previewTitle, startBound)) << next->output();
    EXPECT_TRUE(quitsOnSigterm(*next));
}

// The test program's Qt, made on first use.
QCoreApplication& qtApplication()
{
    static int argc = 1;
    static char program[] = "app_process_tests";
    static char* argv[] = {program, nullptr};
    static QCoreApplication qt(argc, argv);
    return qt;
}

// The test's own side of a session bus: Qt's connections, closed at its end.
class BusClient {
public:
    BusClient(const std::string& address, const QString& name)
    {
        (void)qtApplication();
        m_name = name + QLatin1Char('@') + QString::fromStdString(address);
        m_bus = QDBusConnection::connectToBus(QString::fromStdString(address), m_name);
    }
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;
    ~BusClient() { QDBusConnection::disconnectFromBus(m_name); }

    [[nodiscard]] QDBusConnection& bus() { return m_bus; }

    // Calls without blocking, serving the test's own objects meanwhile.
    QDBusMessage call(const QDBusMessage& message)
    {
        const QDBusPendingCall pending = m_bus.asyncCall(message);
        test::runUntil([&] { return pending.isFinished(); }, 20000);
        return pending.reply();
    }

private:
    QString m_name;
    QDBusConnection m_bus{QString()};
};

// A panel's tray: the watcher and one host registered with it, as Plasma's
// panel or GNOME's AppIndicator extension keeps them.
struct TrayPanel {
    explicit TrayPanel(const std::string& address)
        : watcherSide(address, QStringLiteral("panel-watcher")), hostSide(address, QStringLiteral("panel-host")),
          watcher(watcherSide.bus())
    {
        const QString host = QStringLiteral("org.kde.StatusNotifierHost-%1").arg(::getpid());
        hostSide.bus().registerService(host);
        QDBusMessage registration = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
            QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("RegisterStatusNotifierHost"));
        registration << host;
        hostSide.call(registration);
    }

    BusClient watcherSide;
    BusClient hostSide;
    test::FakeTrayWatcher watcher;
};

// An entry of a menu as a tray host reads it: com.canonical.dbusmenu's layout,
// a tree of (id, properties, children).
struct TrayEntry {
    std::string label;
    bool separator = false;
    bool enabled = true;
};

void readEntries(const QDBusArgument& node, std::vector<TrayEntry>& entries)
{
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (id != 0)
        entries.push_back({properties.value(QStringLiteral("label")).toString().toStdString(),
                           properties.value(QStringLiteral("type")).toString() == QLatin1String("separator"),
                           properties.value(QStringLiteral("enabled"), true).toBool()});
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        if (id == 0) // the menu's own entries, not those of its submenus
            readEntries(qvariant_cast<QDBusArgument>(child.variant()), entries);
    }
    node.endArray();
    node.endStructure();
}

// A property of a registered tray item ("service/path"), as a host asks for it.
QDBusMessage trayItemProperty(BusClient& host, const QString& item, const QString& name)
{
    const QString service = item.section(QLatin1Char('/'), 0, 0);
    const QString path = QLatin1Char('/') + item.section(QLatin1Char('/'), 1);
    QDBusMessage get = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << name;
    return host.call(get);
}

std::vector<TrayEntry> trayMenu(BusClient& host, const QString& item)
{
    const QString service = item.section(QLatin1Char('/'), 0, 0);
    const QDBusMessage menuPath = trayItemProperty(host, item, QStringLiteral("Menu"));
    if (menuPath.type() != QDBusMessage::ReplyMessage)
        return {{"no Menu property: " + menuPath.errorMessage().toStdString()}};
    const QString menu = qvariant_cast<QDBusObjectPath>(
                             qvariant_cast<QDBusVariant>(menuPath.arguments().value(0)).variant())
                             .path();
    QDBusMessage layout = QDBusMessage::createMethodCall(service, menu, QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = host.call(layout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {{"no layout: " + reply.errorMessage().toStdString()}};
    std::vector<TrayEntry> entries;
    readEntries(qvariant_cast<QDBusArgument>(reply.arguments()[1]), entries);
    return entries;
}

// A panel that starts after the application (a restarted panel, an extension
// turned on) gets the tray icon, with the menu opening on its heading and
// ending in Quit; a panel that restarts hears of the icon again.
TEST_F(AppProcess, ATrayHostStartedLaterGetsTheIcon)
{
    const auto app = launch({"--demo", "--no-window"}, desktop());
    ASSERT_TRUE(app->waitForOutput("Launched", startBound)) << app->output();
    ASSERT_TRUE(app->waitForOutput("No tray host", startBound)) << app->output();
    // Reads what the application prints while the test serves the bus.
    const auto registered = [&](const test::FakeTrayWatcher& watcher) {
        return test::runUntil([&] {
            (void)app->waitForOutput([](const std::string&) { return false; }, 0);
            return !watcher.registeredItems().isEmpty();
        }, int(startBound * 1000));
    };

    auto panel = std::make_unique<TrayPanel>(bus.address());
    ASSERT_TRUE(panel->watcher.isHostRegistered());
    ASSERT_TRUE(registered(panel->watcher)) << app->output();
    const QString item = panel->watcher.registeredItems().front();
    const std::vector<TrayEntry> menu = trayMenu(panel->hostSide, item);
    ASSERT_GE(menu.size(), 3U) << (menu.empty() ? "" : menu.front().label);
    // The hosts of GNOME and Plasma draw a separator as a line, label or not:
    // the heading is an item of its own, drawn and never chosen.
    EXPECT_FALSE(menu.front().separator) << "the menu opens with a line";
    EXPECT_EQ(menu.front().label, "Agents");
    EXPECT_FALSE(menu.front().enabled);
    EXPECT_TRUE(menu[1].enabled) << menu[1].label << ": the demo's sessions come under it";
    EXPECT_EQ(menu.back().label, "Quit");
    EXPECT_TRUE(menu[menu.size() - 2].separator);

    panel.reset();
    panel = std::make_unique<TrayPanel>(bus.address());
    ASSERT_TRUE(registered(panel->watcher)) << "the restarted panel hears of the icon again\n" << app->output();
    // The panel keeps answering while the application quits, as a live one does.
    ::kill(app->pid(), SIGTERM);
    int status = -1;
    bool ended = false;
    EXPECT_TRUE(test::runUntil([&] { return ended = ended || app->waitUpTo(0.02, status); }, int(quitBound * 1000)))
        << app->output();
    EXPECT_EQ(test::exitCode(status), 0) << "wait status " << status << "\n" << app->output();
    EXPECT_EQ(occurrences(app->output(), "No tray host"), 1u) << app->output();
    EXPECT_EQ(app->output().find("] error:"), std::string::npos) << app->output();
}

// The tray entry carries the application's name as its windows and the
// icon's tooltip write it: Plasma lists tray entries by their title.
TEST_F(AppProcess, TheTrayEntryIsTitledAsTheWindowsAre)
{
    const auto app = launch({"--demo", "--no-window"}, desktop());
    ASSERT_TRUE(app->waitForOutput("Launched", startBound)) << app->output();
    TrayPanel panel(bus.address());
    ASSERT_TRUE(test::runUntil([&] {
        (void)app->waitForOutput([](const std::string&) { return false; }, 0);
        return !panel.watcher.registeredItems().isEmpty();
    }, int(startBound * 1000))) << app->output();
    const QDBusMessage title =
        trayItemProperty(panel.hostSide, panel.watcher.registeredItems().front(), QStringLiteral("Title"));
    ASSERT_EQ(title.type(), QDBusMessage::ReplyMessage) << title.errorMessage().toStdString();
    EXPECT_EQ(qvariant_cast<QDBusVariant>(title.arguments().value(0)).variant().toString().toStdString(),
              settingsTitle);
}

struct NoBusCase {
    const char* name;
    bool withDisplay;
    bool withDeadAddress;
};

void PrintTo(const NoBusCase& c, std::ostream* out)
{
    *out << c.name;
}

class WithoutSessionBus : public AppProcess, public testing::WithParamInterface<NoBusCase> {};

TEST_P(WithoutSessionBus, StartsAnywayAndSaysSoOnce)
{
    const NoBusCase& c = GetParam();
    Surroundings around;
    if (c.withDisplay)
        around.display = x.display();
    if (c.withDeadAddress)
        around.busAddress = "unix:path=" + folder / "no-session-bus";
    const auto app = launch({"--demo", "--no-window"}, around);
    ASSERT_TRUE(app->waitForOutput("Launched", startBound)) << app->output();
    EXPECT_TRUE(keepsRunning(*app));
    EXPECT_TRUE(quitsOnSigterm(*app));
    EXPECT_EQ(occurrences(app->output(), "No session bus"), 1u) << app->output();
}

// Without an address and with a display, the bus library would start a bus
// of its own for the display; without a display it cannot.
INSTANTIATE_TEST_SUITE_P(Surroundings, WithoutSessionBus,
                         testing::Values(NoBusCase{"AddressLeadsNowhere", true, true},
                                         NoBusCase{"NoAddressNoDisplay", false, false}),
                         [](const testing::TestParamInfo<NoBusCase>& info) { return std::string(info.param.name); });

// --help and --version answer before anything of the desktop is touched,
// and name the program as it was started; a switch it does not know is refused.
TEST(AppOptions, HelpNamesTheProgramAndItsSwitches)
{
    const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    const auto help = test::runProgramWithin(startBound, appProgram, {"--help"}, environment);
    ASSERT_TRUE(help);
    EXPECT_EQ(test::exitCode(help->status), 0) << help->output;
    EXPECT_TRUE(help->output.starts_with("Usage: quorvalent [options]\n")) << help->output;
    EXPECT_EQ(help->output.find('<'), std::string::npos) << help->output;
    EXPECT_EQ(help->output.find("--help-all"), std::string::npos) << "Qt's switches are not listed:\n" << help->output;
    for (const char* option : {"--help", "--version", "--demo", "--no-window", "--show-recap", "--preview",
                               "--start-screen-saver"})
        EXPECT_NE(help->output.find(option), std::string::npos) << option << " in\n" << help->output;

    const auto version = test::runProgramWithin(startBound, appProgram, {"--version"}, environment);
    ASSERT_TRUE(version);
    EXPECT_EQ(test::exitCode(version->status), 0);
    EXPECT_TRUE(version->output.starts_with("quorvalent ")) << version->output;

    for (const char* unknownSwitch : {"--no-such-switch", "--help-all"}) {
        const auto unknown = test::runProgramWithin(startBound, appProgram, {unknownSwitch}, environment);
        ASSERT_TRUE(unknown) << unknownSwitch;
        EXPECT_EQ(test::exitCode(unknown->status), 2) << unknown->output;
        EXPECT_TRUE(unknown->output.starts_with("quorvalent: ")) << unknown->output;
        EXPECT_NE(unknown->output.find(unknownSwitch + 2), std::string::npos) << unknown->output;
    }
}

// The user's own picture as the wallpaper, named in the appearance file of
// the home the application finds in the password database. A scratch home is
// mounted over that one in a mount namespace of the application's own, which
// takes root.
class OwnWallpaper : public AppProcess {
protected:
    void SetUp() override
    {
        AppProcess::SetUp();
        if (IsSkipped())
            return;
        const passwd* entry = ::getpwuid(::getuid());
        if (!entry || !entry->pw_dir)
            GTEST_SKIP() << "no home in the password database";
        passwordHome = entry->pw_dir;
        if (test::runProgram("/usr/bin/unshare", {"--mount", "/bin/true"}, {}).status != 0)
            GTEST_SKIP() << "a mount namespace of its own needs root";
    }

    [[nodiscard]] std::unique_ptr<test::ChildProcess> launchWith(const QByteArray& picture,
                                                                 const std::string& name = "wallpaper.jpg")
    {
        folder.write("home/Pictures/" + name, picture.toStdString());
        folder.write("home/.quorvalent/background.json",
                     R"({"mode": "image", "imagePath": ")" + passwordHome + "/Pictures/" + name + R"("})");
        ::chmod((folder / "home/.quorvalent").c_str(), 0700);
        std::vector<std::string> environment = this->environment(desktop());
        for (std::string& variable : environment)
            if (variable.starts_with("HOME="))
                variable = "HOME=" + passwordHome;
        return std::make_unique<test::ChildProcess>(
            "/usr/bin/unshare",
            std::vector<std::string>{"--mount", "/bin/sh", "-c", R"(mount --bind "$1" "$2" && exec "$3")", "sh",
                                     folder / "home", passwordHome, appProgram},
            environment);
    }

    std::string passwordHome;
};

// Peak resident memory of the process, in MiB.
double peakMemory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024;
    return -1;
}

// A few hundred bytes whose header claims 400 or 2,100 megapixels cost the
// application nothing to show: they are refused from their headers, which
// the log says, and the settings window's card, the cut-out and the picker
// decode nothing. Before, each took gigabytes and kept a quit waiting.
TEST_F(OwnWallpaper, APictureClaimingGigapixelsIsRefusedFromItsHeader)
{
    // Far below the gigabytes such a picture took, far above what the
    // application needs without it.
    constexpr double memoryBound = 1024;
    for (const int side : {20000, 46000}) {
        SCOPED_TRACE(side);
        const auto app = launchWith(test::progressiveJpegClaiming({side, side}));
        const std::string refusal =
            "wallpaper.jpg is too large: " + std::to_string(side) + " × " + std::to_string(side) + " pixels";
        ASSERT_TRUE(app->waitForOutput(refusal, startBound)) << app->output();
        EXPECT_TRUE(showsWithin(settingsTitle, startBound)) << app->output();
        EXPECT_TRUE(keepsRunning(*app));
        EXPECT_LT(peakMemory(app->pid()), memoryBound);
        EXPECT_TRUE(quitsOnSigterm(*app));
        EXPECT_EQ(occurrences(app->output(), "is too large"), 1u) << "told once:\n" << app->output();
    }
}

// Resident memory of the process now, in MiB.
double residentMemory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// The application and the picture helpers decoding for it, in MiB.
double withHelpers(pid_t pid)
{
    double sum = residentMemory(pid);
    for (const test::PictureHelperProcess& helper : test::pictureHelpersOf(pid))
        sum += residentMemory(helper.pid);
    return sum;
}

// A picture within the limits but slow to decode (a progressive JPEG of 225
// megapixels holds 700 MB of coefficients, for each of the scene, the card
// and the cut-out in turn) does not keep a quit waiting: the decodes under
// way end with the application.
TEST_F(OwnWallpaper, QuittingIsNotHeldUpByADecode)
{
    const auto app = launchWith(test::progressiveJpegClaiming({15000, 15000}));
    ASSERT_TRUE(app->waitForOutput("Launched", startBound)) << app->output();
    // A decode of it takes about a second on a fast machine: the quit comes
    // as soon as one is seen under way, not after the application has been
    // watched for a while.
    ASSERT_TRUE(test::waitFor([&] { return !test::pictureHelpersOf(app->pid()).empty(); }, startBound))
        << "a decode under way when the quit comes";
    const pid_t pid = app->pid();
    EXPECT_TRUE(quitsOnSigterm(*app));
    EXPECT_TRUE(test::waitFor([&] { return test::pictureHelpersOf(pid).empty(); }, quitBound))
        << "no decode outlives the application";
}

// The pictures that once took the application past its bounds, each as the
// user's own wallpaper with the settings window open (the card, the picker's
// thumbnail, the cut-out and its depth map all decode it) and as the picture
// of a catalogue served on this machine (its check and thumbnail). Whatever
// each picture hides, it is refused or comes back at the size it is shown:
// the application itself never holds it whole, every decode stays within the
// bound, the application stays up and a SIGTERM ends it, its decodes with it.
class HostileWallpaper : public OwnWallpaper, public testing::WithParamInterface<test::HostilePicture> {
protected:
    // What is still under way of the catalogue's refresh and the cut-out's
    // preparation; empty once both are over.
    [[nodiscard]] std::string underWay() const
    {
        const std::string state = folder / "home/.quorvalent";
        const std::string depth = state + "/depth/index.json";
        std::string left;
        if (!pathExists(state + "/catalog/index.json"))
            left += " the catalogue";
        if (!pathExists(depth) || readWholeFile(depth).find(GetParam().name) == std::string::npos)
            left += " the cut-out";
        return left;
    }
};

TEST_P(HostileWallpaper, StaysWithinTheBoundUpAndQuits)
{
    // The application's own memory, far below any of these pictures decoded
    // whole; and each decode's bound with what its helper program takes.
    constexpr double ownBound = 1024;
    constexpr double decodeBound = 1024 + 128;
    const test::HostilePicture& picture = GetParam();
    (void)qtApplication();
    test::LoopbackHttpServer server;
    server.serve("/wallpapers/catalog.json", {.body = R"({"images": [{"id": "picture", "file": "picture.png"}]})"});
    server.serve("/wallpapers/picture.png", {.body = picture.bytes});
    folder.write("config/quorvalent/settings.json",
                 R"({"catalogURL": ")" + server.url("/wallpapers/catalog.json").toString().toStdString() + R"("})");
    const auto app = launchWith(picture.bytes, picture.name);
    const pid_t pid = app->pid();
    double peak = 0;
    bool shown = false;
    std::string left;
    const bool worked = test::runUntilAskingEvery(
        100,
        [&] {
            peak = std::max(peak, withHelpers(pid));
            shown = shown || x.shows(settingsTitle);
            left = underWay();
            return shown && left.empty();
        },
        120'000);
    ASSERT_TRUE(worked) << (shown ? "" : "no settings window;") << " still under way:" << left << "\n"
                        << app->output();
    EXPECT_TRUE(keepsRunning(*app));
    const double own = peakMemory(pid);
    EXPECT_LT(own, ownBound);
    EXPECT_LT(peak, own + 2 * decodeBound) << "two decodes at most, one on screen and one in the background";
    EXPECT_LE(occurrences(app->output(), "the wallpaper stays empty"), 1u) << app->output();
    EXPECT_TRUE(quitsOnSigterm(*app));
    EXPECT_TRUE(test::waitFor([&] { return test::pictureHelpersOf(pid).empty(); }, quitBound));
}

INSTANTIATE_TEST_SUITE_P(Pictures, HostileWallpaper, testing::ValuesIn(test::hostilePictures()),
                         [](const testing::TestParamInfo<test::HostilePicture>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
} // namespace qv
