// What the saver scene costs while it shows the demo feed in the classic
// layout: CPU time of the process and of its X server, frames drawn a second
// and resident memory, with the focused card's shimmer on screen or not.
//   scene-idle [--backend software|opengl] [--size WxH] [--seconds N] [--shimmer on|off]
//              [--wallpaper FILE]
// The demo feed runs on the real clock; with --shimmer the focus is held on
// a session without todos (its bar shimmers) or on one with todos (a still
// bar), without it the focus rotates as the demo's does. An X server of its
// own is started when DISPLAY is unset.
#include "app/model/QtMainLoop.h"
#include "bench/SceneTool.h"
#include "core/feed/AgentFeed.h"
#include "core/store/AppearanceFile.h"
#include "core/store/Wallpaper.h"
#include "scene/qt/models/SceneFeed.h"
#include "scene/qt/text/SceneFonts.h"
#include "scene/qt/window/GraphicsBackend.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickView>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Settling in: the wallpaper loads and the first frames are drawn.
constexpr int warmUpMs = 4000;
// The demo sessions whose bars shimmer (no todos) and stand still (todos).
constexpr const char* shimmeringSession = "demo-claude-2";
constexpr const char* stillSession = "demo-claude";

struct Options {
    std::optional<std::string> backend;
    int width = 1920;
    int height = 1080;
    int seconds = 60;
    std::optional<bool> shimmer;
    std::optional<std::string> wallpaper;
};

int usage()
{
    std::fputs("usage: scene-idle [--backend software|opengl] [--size WxH] [--seconds N] [--shimmer on|off]\n"
               "                  [--wallpaper FILE]\n",
               stderr);
    return 2;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value)
            return std::nullopt;
        ++i;
        if (arg == "--backend" && (std::string(value) == "software" || std::string(value) == "opengl")) {
            options.backend = value;
        } else if (arg == "--size") {
            if (std::sscanf(value, "%dx%d", &options.width, &options.height) != 2)
                return std::nullopt;
        } else if (arg == "--seconds") {
            const auto n = qv::bench::number<int>(value);
            if (!n || *n < 1)
                return std::nullopt;
            options.seconds = *n;
        } else if (arg == "--shimmer" && (std::string(value) == "on" || std::string(value) == "off")) {
            options.shimmer = std::string(value) == "on";
        } else if (arg == "--wallpaper") {
            options.wallpaper = value;
        } else {
            return std::nullopt;
        }
    }
    if (options.width < 16 || options.height < 16)
        return std::nullopt;
    return options;
}

// User and system time of a process in seconds, from /proc.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th of them.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int index = 1; index <= 13 && rest >> field; ++index) {
        if (index >= 12)
            ticks += std::stoll(field);
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0;
}

// Runs the event loop, idle between events as the application's is.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options)
        return usage();
    const auto xserver = qv::bench::ownDisplay(options->width, options->height);

    QGuiApplication app(argc, argv);
    qv::SceneFonts::load();
    if (!options->backend)
        qv::chooseGraphicsBackend();
    else if (!qv::chooseGraphicsBackend(*options->backend))
        return usage();

    qv::test::TempDir home;
    qv::BackgroundFile appearance;
    appearance.mode = options->wallpaper ? qv::BackgroundFile::Mode::image : qv::BackgroundFile::Mode::black;
    appearance.imagePath = options->wallpaper;
    qv::Background::write(home.path(), appearance);

    qv::SystemClock clock;
    qv::QtMainLoop loop;
    qv::FeedEnvironment environment;
    environment.clock = &clock;
    environment.scheduler = &loop;
    environment.home = home.path();
    qv::AgentFeed feed(true, std::move(environment));
    qv::SceneFeed sceneFeed(feed, clock);

    QQuickView view;
    if (!qv::bench::loadScene(view, sceneFeed, "scene-idle", {{QStringLiteral("ownsFeed"), true}}))
        return 1;
    std::atomic<long> frames{0};
    // Once per frame drawn, whatever the renderer.
    QObject::connect(&view, &QQuickWindow::afterRendering, &view, [&frames] { ++frames; }, Qt::DirectConnection);
    view.resize(options->width, options->height);
    view.show();
    runFor(500);
    if (options->shimmer)
        feed.focus(*options->shimmer ? shimmeringSession : stillSession);
    runFor(warmUpMs);

    const pid_t server = xserver ? xserver->pid() : 0;
    const double selfBefore = cpuSeconds(getpid());
    const double serverBefore = server ? cpuSeconds(server) : 0;
    const long framesBefore = frames;
    QElapsedTimer wall;
    wall.start();
    runFor(options->seconds * 1000);
    const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
    const double self = cpuSeconds(getpid()) - selfBefore;
    const double serverCpu = server ? cpuSeconds(server) - serverBefore : 0;
    const long drawn = frames - framesBefore;
    const auto focused = feed.focused();

    const char* shimmer = !options->shimmer ? "any" : *options->shimmer ? "on" : "off";
    std::printf("%-8s %dx%d shimmer %-3s focus %-14s CPU %5.1f %%  X server %5.1f %%  %5.1f frames/s  "
                "RSS %.0f MiB (peak %.0f)\n",
                options->backend ? options->backend->c_str() : "auto", options->width, options->height, shimmer,
                focused ? focused->id.c_str() : "none", 100 * self / elapsed,
                100 * serverCpu / elapsed, static_cast<double>(drawn) / elapsed, statusMiB("VmRSS"),
                statusMiB("VmHWM"));
    return 0;
}
