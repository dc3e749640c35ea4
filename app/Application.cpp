#include "app/Application.h"

#include "app/agents/ProgramsFolder.h"
#include "app/linux/Autostart.h"
#include "app/linux/DesktopAppearance.h"
#include "app/linux/DesktopClockSettings.h"
#include "app/linux/DesktopAwaySignals.h"
#include "app/linux/FprintBiometrics.h"
#include "app/linux/GnomeClockFormat.h"
#include "app/linux/DesktopWallpaper.h"
#include "app/linux/PlasmaDesktopBackground.h"
#include "app/linux/KeyCommands.h"
#include "app/linux/NowPlaying.h"
#include "app/linux/PowerProfiles.h"
#include "app/linux/QuitOnSignals.h"
#include "app/linux/ScreenSaver.h"
#include "app/linux/SingleInstance.h"
#include "app/linux/Tray.h"
#include "app/model/AgentServices.h"
#include "app/model/AppModel.h"
#include "app/model/QtMainLoop.h"
#include "app/model/Recap.h"
#include "app/support/CrashCollector.h"
#include "app/support/DiagnosticsActions.h"
#include "app/support/QuitDeadline.h"
#include "app/support/Updates.h"
#include "app/wallpaper/CatalogStore.h"
#include "app/wallpaper/DepthWorker.h"
#include "app/wallpaper/SaliencyMasker.h"
#include "app/wallpaper/WorkerDepthPreparation.h"
#include "app/windows/ApplicationWindows.h"
#include "app/windows/ControlsStyle.h"
#include "app/windows/preview/PreviewWindow.h"
#include "app/windows/recap/AwayPanel.h"
#include "app/windows/settings/SettingsWindow.h"
#include "core/readers/LiveReaders.h"
#include "scene/qt/pictures/PictureHelper.h"
#include "scene/qt/text/SceneFonts.h"
#include "scene/qt/window/GraphicsBackend.h"
#include "scene/qt/window/LowPowerMode.h"
#include "core/sys/FileWatcher.h"
#include "core/sys/Home.h"
#include "core/sys/ScreenSaverServices.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QQmlEngine>

#include <cstdio>
#include <memory>
#include <optional>

namespace qv {

namespace {

// How long the teardown after a quit may wait for background work; the
// model, the feed and the windows are torn down well within it.
constexpr std::chrono::seconds teardownDeadline{3};

// The parser names the program from the application object, which does not
// exist yet: without it the usage line would read "<executable_name>".
QString helpText(const QCommandLineParser& parser, const QStringList& arguments)
{
    const QString invoked = arguments.isEmpty() ? QString() : QFileInfo(arguments.constFirst()).fileName();
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), invoked.isEmpty() ? QStringLiteral("quorvalent") : invoked);
    return text;
}

// Parsed before the application object exists, so that --help and --version
// work without a display. Nothing when the program should exit with `exitCode`.
std::optional<LaunchOptions> parseOptions(int argc, char** argv, int& exitCode)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows your coding agents' sessions while you are away."));
    // Qt's own help option also offers --help-all for Qt's switches, which
    // a parser without the application object cannot list.
    const QCommandLineOption help(QStringList{"h", "help"}, "Displays this help.");
    parser.addOption(help);
    parser.addVersionOption();
    const QCommandLineOption demo("demo", "Play the demo sessions instead of reading your agents.");
    const QCommandLineOption noWindow("no-window", "Do not open the settings window at start.");
    const QCommandLineOption showRecap("show-recap", "Show a demo recap shortly after start.");
    const QCommandLineOption preview("preview", "Open the lock-screen preview at start.");
    const QCommandLineOption startSaver("start-screen-saver",
                                        "Start the desktop's screen saver (through the running copy, if any).");
    parser.addOptions({demo, noWindow, showRecap, preview, startSaver});
    exitCode = 0;
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "quorvalent: %s\n", qPrintable(parser.errorText()));
        exitCode = 2;
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(helpText(parser, arguments)), stdout);
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("quorvalent %s\n", QV_VERSION);
        return std::nullopt;
    }
    // The switches the parser took, read by the same rules as a running copy
    // reads a later launch's.
    std::vector<std::string> given;
    for (const QString& name : parser.optionNames())
        given.push_back("--" + name.toStdString());
    return LaunchOptions::fromArguments(given);
}

QStringList toQt(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

// What a later launch asks of the running copy: the windows its switches
// name, else the settings window, and the screen saver.
void runCommand(AppModel& model, Windows& windows, ScreenSaverStarter& screenSaver, const QStringList& arguments)
{
    std::vector<std::string> list;
    for (const QString& argument : arguments)
        list.push_back(argument.toStdString());
    const LaunchOptions options = LaunchOptions::fromArguments(list);
    if (options.preview || options.demo)
        windows.showPreview();
    if (options.showRecap)
        windows.showRecap(demoRecap(model.environment().clock->now()));
    if (!options.noWindow)
        model.showMainWindow();
    if (options.startScreenSaver)
        screenSaver.start();
}

DesktopWallpaper::Setup wallpaperSetup(const Clock& clock, const std::string& home,
                                       const DesktopAppearance* appearance)
{
    return {.desktop = wallpaperDesktop(currentDesktop()),
            .clock = &clock,
            .configFolder = configFolder(home),
            .dataFolders = PlasmaDesktopBackground::standardDataFolders(home),
            .appearance = appearance};
}

// The platform's parts, owned for the life of the application.
struct Platform {
    SystemClock clock;
    QtMainLoop loop;
    std::string home = userHome();
    UserDefaults defaults{UserDefaults::standardPath(home), clock, &loop};
    QNetworkAccessManager network;
    CatalogStore catalog{CatalogSource{home, &clock, &network, CatalogStore::catalogURL(defaults), {}}};
    // Before the desktop's picture, whose dark variant it decides on Plasma.
    DesktopAppearance appearance;
    DesktopWallpaper desktop{wallpaperSetup(clock, home, &appearance)};
    DesktopClockSettings clockSettings;
    DepthWorker depthWorker{home, std::make_unique<SaliencyMasker>()};
    WorkerDepthPreparation depth{depthWorker};
    FprintBiometrics biometrics;
    Autostart autostart{Autostart::standardEntryPath(home),
                        QCoreApplication::applicationFilePath().toStdString()};
    AgentProcessControl processes{home};
    ClaudeHookSwitch hooks{ApprovalHooks::Paths::forHome(home, programsFolder())};
    QQmlEngine engine;
    PreviewWindow preview{engine, demoFeed()};
    SettingsWindow settings{engine, defaults, preview, demoFeed(), &catalog};
    AwayPanel recap{engine, {.scheduler = &loop, .clock = &clock, .appearance = &appearance}};
    ApplicationWindows windows{settings, preview, recap};
    NowPlaying nowPlaying{QDBusConnection::sessionBus(), clock, home};
    DesktopAwaySignals away{QDBusConnection::sessionBus(), QDBusConnection::systemBus(),
                            qEnvironmentVariable("XDG_SESSION_ID"), currentDesktop()};
    ScreenSaverStarter screenSaver{QDBusConnection::sessionBus(), currentDesktop()};
    PowerProfiles power{QDBusConnection::systemBus(), [](bool on) { LowPowerMode::instance().setOn(on); }};
    CrashCollector crashes{{.home = home, .version = QV_VERSION, .mainLoop = &loop, .timing = {}}};
    Updates updates{{.clock = &clock, .scheduler = &loop, .mainQueue = &loop, .defaults = &defaults,
                     .network = &network, .build = BuildInfo::current(), .limits = Updates::feedLimits}};

    // A window's own demo feed: the demo sessions over this user's appearance.
    std::unique_ptr<SceneFeed> demoFeed()
    {
        FeedEnvironment environment;
        environment.clock = &clock;
        environment.scheduler = &loop;
        environment.home = home;
        environment.desktop = &desktop;
        return std::make_unique<SceneFeed>(std::make_unique<AgentFeed>(true, std::move(environment)), clock);
    }
};

// The windows and the application's palette follow the desktop's colour
// scheme and contrast from the start on; the recap follows by itself.
void followDesktopAppearance(Platform& platform)
{
    DesktopAppearance& appearance = platform.appearance;
    appearance.watch(QDBusConnection::sessionBus());
    ControlsStyle::followColorScheme(appearance);
    platform.settings.setAppearance(&appearance);
    platform.preview.setAppearance(&appearance);
}

AppEnvironment environmentFor(Platform& platform, const LaunchOptions& options)
{
    AppEnvironment env;
    env.clock = &platform.clock;
    env.scheduler = &platform.loop;
    env.mainQueue = &platform.loop;
    env.home = platform.home;
    env.defaults = &platform.defaults;
    env.options = options;
    env.version = QV_VERSION;
    env.feedEnvironment = [&platform](bool demo) {
        FeedEnvironment feed;
        feed.clock = &platform.clock;
        feed.scheduler = &platform.loop;
        feed.home = platform.home;
        feed.desktop = &platform.desktop;
        if (!demo) {
            feed.makeWatcher = FileWatcher::factory(platform.loop, platform.loop);
            feed.readers = liveReaders(platform.home, platform.clock);
        }
        return feed;
    };
    env.processes = &platform.processes;
    env.hooks = &platform.hooks;
    env.biometrics = &platform.biometrics;
    env.loginItem = &platform.autostart;
    env.windows = &platform.windows;
    env.nowPlaying = &platform.nowPlaying;
    env.catalog = &platform.catalog;
    env.away = &platform.away;
    env.crashes = &platform.crashes;
    env.updates = &platform.updates;
    env.desktop = &platform.desktop;
    env.depth = &platform.depth;
    env.clockSettings = &platform.clockSettings;
    return env;
}

} // namespace

int runApplication(int argc, char** argv)
{
    QuitOnSignals::blockSignals();
    // Capitalised as the windows, the tray's tooltip and the media controls
    // name the application: Qt gives it to tray hosts as the tray entry's
    // title, by which Plasma lists it. The folders, bus names and programs
    // are named in lower case where they are made, not from this.
    QApplication::setApplicationName(QStringLiteral("Quorvalent"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    int exitCode = 0;
    const std::optional<LaunchOptions> parsed = parseOptions(argc, argv, exitCode);
    if (!parsed)
        return exitCode;
    const LaunchOptions& options = *parsed;

    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("quorvalent"));
    QApplication::setQuitOnLastWindowClosed(false);
    QuitOnSignals quit;
    SceneFonts::load();
    setHourCycleReader(GnomeClockFormat::hourCycle);
    chooseGraphicsBackend();
    ControlsStyle::choose();

    SingleInstance instance;
    if (instance.claim() == SingleInstance::Role::second)
        return SingleInstance::forward(toQt(options.arguments())) ? 0 : 1;

    Platform platform;
    followDesktopAppearance(platform);
    platform.engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    AppModel model(environmentFor(platform, options));
    SceneFeed liveFeed(model.feed(), platform.clock);
    platform.preview.setLiveFeed(&liveFeed);
    platform.settings.setLiveFeed(&liveFeed);
    platform.windows.setModel(&model);
    DiagnosticsActions diagnostics({.model = &model,
                                    .home = platform.home,
                                    .build = BuildInfo::current(),
                                    .describeSystem = describeSystem,
                                    .recentLog = ALog::recent,
                                    .toClipboard = DiagnosticsActions::systemClipboard(),
                                    .sessionBus = QDBusConnection::sessionBus()});

    QObject::connect(&instance, &SingleInstance::commandReceived, &model,
                     [&](const QStringList& arguments) {
                         runCommand(model, platform.windows, platform.screenSaver, arguments);
                     });
    const auto showPreview = [&platform] { platform.windows.showPreview(); };
    const auto startScreenSaver = [&platform] { platform.screenSaver.start(); };
    Tray tray(DockActions{
        .startScreenSaver = startScreenSaver, .showPreview = showPreview, .quit = [] { QCoreApplication::quit(); }});
    if (options.startScreenSaver) // once the event loop runs, after the away observers are in place
        QMetaObject::invokeMethod(&platform.screenSaver, startScreenSaver, Qt::QueuedConnection);
    KeyCommands keys(menuCommands({.showMainWindow = [&model] { model.showMainWindow(); }, .showPreview = showPreview}));
    app.installEventFilter(&keys);

    const int code = QApplication::exec();
    // Decodes under way end at once, and what waits for them with them.
    PictureHelper::stopAll();
    endProcessWithin(teardownDeadline, code);
    // What follows may take a while, and is no hang.
    platform.crashes.stop();
    platform.settings.destroyWindow();
    platform.preview.destroyWindow();
    return code;
}

} // namespace qv
