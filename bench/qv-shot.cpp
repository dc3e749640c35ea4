// Renders the saver scene into a PNG, without a desktop:
//   qv-shot [--demo | --home DIR] [--layout classic|lyrics|queue] [--glass clear|balanced|frosted]
//           [--wallpaper FILE] [--size WxH] [--at SECONDS] [--backend software|opengl]
//           [--raise-password] [--pause ID] [--focus ID] [--away SECONDS] [--later SECONDS] OUT.png
// With --demo (the default) the demo sessions play in a home of its own, with
// the wallpaper, layout and glass given; with --home the live feed reads that
// home as it is. --at runs the feed that many seconds (of its own clock) before
// the picture is taken. --raise-password keeps room for the password field,
// --pause shows a session as paused, --focus holds the focus on a session and
// --away opens an away period that many seconds before the start, so that
// sessions finishing in it stay on show. --later moves the scene's clock on
// that many seconds (a fraction too) once the scene is up, without ticking the
// feed, so that the breath of a waiting card, the shimmer and the lyrics move
// on. An X server of its own is started when DISPLAY is unset.
#include "bench/SceneTool.h"
#include "core/feed/AgentFeed.h"
#include "core/readers/LiveReaders.h"
#include "core/store/AppearanceFile.h"
#include "scene/qt/GraphicsBackend.h"
#include "scene/qt/SceneFeed.h"
#include "scene/qt/SceneFonts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

struct Options {
    std::optional<std::string> home;
    std::optional<std::string> layout;
    std::optional<std::string> glass;
    std::optional<std::string> wallpaper;
    int width = 1512;
    int height = 982;
    int at = 12;
    std::optional<std::string> backend;
    bool raisePassword = false;
    std::set<std::string> paused;
    std::optional<std::string> focus;
    std::optional<int> away;
    double later = 0;
    std::string out;
};

int usage()
{
    std::fputs("usage: qv-shot [--demo | --home DIR] [--layout L] [--glass G] [--wallpaper FILE] [--size WxH]\n"
               "               [--at SECONDS] [--backend software|opengl] [--raise-password] [--pause ID]\n"
               "               [--focus ID] [--away SECONDS] [--later SECONDS] OUT.png\n",
               stderr);
    return 2;
}

// A whole or decimal number, whatever the locale; nothing for anything else.
template <typename T>
std::optional<T> number(const std::optional<std::string>& text)
{
    return text ? qv::bench::number<T>(*text) : std::nullopt;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::optional<std::string> {
            return i + 1 < argc ? std::optional<std::string>(argv[++i]) : std::nullopt;
        };
        if (arg == "--demo")
            options.home.reset();
        else if (arg == "--home")
            options.home = value();
        else if (arg == "--layout")
            options.layout = value();
        else if (arg == "--glass")
            options.glass = value();
        else if (arg == "--wallpaper")
            options.wallpaper = value();
        else if (arg == "--backend")
            options.backend = value();
        else if (arg == "--raise-password")
            options.raisePassword = true;
        else if (arg == "--pause") {
            const auto v = value();
            if (!v)
                return std::nullopt;
            options.paused.insert(*v);
        } else if (arg == "--focus") {
            options.focus = value();
            if (!options.focus)
                return std::nullopt;
        } else if (arg == "--away") {
            options.away = number<int>(value());
            if (!options.away)
                return std::nullopt;
        } else if (arg == "--later") {
            const auto later = number<double>(value());
            if (!later || *later < 0)
                return std::nullopt;
            options.later = *later;
        } else if (arg == "--at") {
            const auto at = number<int>(value());
            if (!at || *at < 0)
                return std::nullopt;
            options.at = *at;
        } else if (arg == "--size") {
            const auto v = value();
            if (!v || std::sscanf(v->c_str(), "%dx%d", &options.width, &options.height) != 2)
                return std::nullopt;
        } else if (!arg.empty() && arg[0] != '-' && options.out.empty())
            options.out = arg;
        else
            return std::nullopt;
    }
    if (options.out.empty() || options.width < 16 || options.height < 16)
        return std::nullopt;
    return options;
}

// The shot's own time: starts now and moves only when the shot says.
class ShotClock final : public qv::Clock {
public:
    [[nodiscard]] double now() const override { return m_start + m_offset; }
    [[nodiscard]] qv::LocalDate localDate(double t) const override { return m_system.localDate(t); }
    [[nodiscard]] double startOfLocalDay(double t) const override { return m_system.startOfLocalDay(t); }
    void advance(double seconds) { m_offset += seconds; }

private:
    qv::SystemClock m_system;
    double m_start = m_system.now();
    double m_offset = 0;
};

// Timers that never fire: the shot ticks the feed itself.
class StillScheduler final : public qv::Scheduler {
public:
    std::unique_ptr<qv::Timer> repeat(double, std::function<void()>) override { return std::make_unique<qv::Timer>(); }
};

qv::BackgroundFile appearanceFor(const Options& options)
{
    qv::BackgroundFile file;
    file.mode = options.wallpaper ? qv::BackgroundFile::Mode::image : qv::BackgroundFile::Mode::black;
    file.imagePath = options.wallpaper;
    if (options.glass)
        file.glass = qv::glassFromRaw(*options.glass);
    if (options.layout)
        file.layout = qv::layoutFromRaw(*options.layout);
    return file;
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

    qv::test::TempDir demoHome;
    const bool demo = !options->home;
    const std::string home = demo ? demoHome.path() : *options->home;
    if (demo)
        qv::Background::write(home, appearanceFor(*options));

    ShotClock clock;
    StillScheduler scheduler;
    qv::FeedEnvironment environment;
    environment.clock = &clock;
    environment.scheduler = &scheduler;
    environment.home = home;
    if (!demo)
        environment.readers = qv::liveReaders(home, clock);
    qv::AgentFeed feed(demo, std::move(environment));
    qv::SceneFeed sceneFeed(feed, clock);
    feed.setRaiseForPassword(options->raisePassword);
    feed.setPausedIDs(options->paused);
    if (options->away)
        feed.beginAway(clock.now() - *options->away);
    feed.start();
    for (int second = 0; second < options->at; ++second) {
        clock.advance(1);
        feed.tick();
    }
    if (options->focus)
        feed.focus(*options->focus);

    QQuickView view;
    if (!qv::bench::loadScene(view, sceneFeed, "qv-shot"))
        return 1;
    view.resize(options->width, options->height);
    view.show();
    QObject* wallpaper = view.rootObject()->property("wallpaper").value<QObject*>();
    // The wallpaper loads off the main thread and fades in over 0.8 s.
    qv::test::runUntil([&] { return !wallpaper->property("busy").toBool(); }, 200);
    qv::test::runUntil([&] { return !wallpaper->property("busy").toBool(); }, 20000);
    qv::test::runUntil([] { return false; }, 1200);
    if (options->later > 0) {
        clock.advance(options->later);
        qv::test::runUntil([] { return false; }, 1200);
    }
    const QImage shot = view.grabWindow();
    if (shot.isNull() || !shot.save(QString::fromStdString(options->out))) {
        std::fprintf(stderr, "qv-shot: cannot write %s\n", options->out.c_str());
        return 1;
    }
    return 0;
}
