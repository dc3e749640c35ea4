// Renders the saver scene into a PNG, without a desktop:
//   qv-shot [--demo | --home DIR] [--layout classic|lyrics|queue] [--glass clear|balanced|frosted]
//           [--wallpaper FILE] [--own-clock] [--cutout] [--layered FILE] [--size WxH] [--at SECONDS]
//           [--backend software|opengl] [--raise-password] [--pause ID] [--focus ID]
//           [--away SECONDS] [--later SECONDS] [--cutout-check] OUT.png
// With --demo (the default) the demo sessions play in a home of its own, with
// the wallpaper, layout and glass given, and with --own-clock the scene's own
// clock chosen; --cutout first prepares the wallpaper's subject cut-out there
// (for a video wallpaper its layered movie), as the application does, so that
// the clock can go behind the subject.
// --layered records FILE as the layered movie of a video wallpaper there, with
// the subject of its first frame as the cut-out, as the depth preparation
// leaves them. With --home the live feed reads that home as it is; --cutout
// with --wallpaper prepares that picture's cut-out in it. --at runs the feed that many
// seconds (of its own clock) before the picture is taken. --raise-password
// keeps room for the password field, --pause shows a session as paused,
// --focus holds the focus on a session and --away opens an away period that
// many seconds before the start, so that sessions finishing in it stay on
// show. --later moves the scene's clock on that many seconds (a fraction too)
// once the scene is up, without ticking the feed, so that the breath of a
// waiting card, the shimmer and the lyrics move on. --cutout-check then
// says how much the subject cut-out layer changes the picture outside what
// sits behind the subject. An X server of its own is started when DISPLAY
// is unset.
#include "bench/SceneTool.h"
#include "core/feed/AgentFeed.h"
#include "core/readers/LiveReaders.h"
#include "app/linux/GnomeClockFormat.h"
#include "app/wallpaper/DepthWorker.h"
#include "app/wallpaper/SaliencyMasker.h"
#include "core/store/AppearanceFile.h"
#include "core/store/Wallpaper.h"
#include "core/store/Depth.h"
#include "scene/qt/window/GraphicsBackend.h"
#include "scene/qt/video/LayeredFrame.h"
#include "scene/qt/video/VideoWallpaperView.h"
#include "scene/qt/models/SceneFeed.h"
#include "scene/qt/text/SceneFonts.h"
#include "tests/support/CutoutLayers.h"
#include "tests/support/QtWait.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
    bool ownClock = false;
    bool cutout = false;
    std::optional<std::string> layered;
    int width = 1512;
    int height = 982;
    int at = 12;
    std::optional<std::string> backend;
    bool raisePassword = false;
    std::set<std::string> paused;
    std::optional<std::string> focus;
    std::optional<int> away;
    double later = 0;
    bool cutoutCheck = false;
    std::string out;
};

int usage()
{
    std::fputs("usage: qv-shot [--demo | --home DIR] [--layout L] [--glass G] [--wallpaper FILE] [--own-clock]\n"
               "               [--cutout] [--layered FILE] [--size WxH] [--at SECONDS] [--backend software|opengl] [--raise-password]\n"
               "               [--pause ID] [--focus ID] [--away SECONDS] [--later SECONDS] [--cutout-check] OUT.png\n",
               stderr);
    return 2;
}

// A whole or decimal number, whatever the locale; nothing for a missing value.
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
        else if (arg == "--own-clock")
            options.ownClock = true;
        else if (arg == "--cutout")
            options.cutout = true;
        else if (arg == "--cutout-check")
            options.cutoutCheck = true;
        else if (arg == "--layered") {
            options.layered = value();
            if (!options.layered)
                return std::nullopt;
        }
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
    if (options.ownClock)
        file.ownClock = true;
    return file;
}

using qv::test::runUntil;

// Lets the scene's fades and slides end: at least 1.2 s, then until no frame
// has been drawn for 0.4 s (a busy machine draws their frames late), or 15 s
// when something never stops moving, as a shimmering bar does.
void settle(QQuickView& view)
{
    QElapsedTimer sinceFrame;
    sinceFrame.start();
    const QMetaObject::Connection drawn =
        QObject::connect(&view, &QQuickWindow::frameSwapped, [&sinceFrame] { sinceFrame.restart(); });
    runUntil([] { return false; }, 1200);
    runUntil([&] { return sinceFrame.elapsed() > 400; }, 15000);
    QObject::disconnect(drawn);
}

// The wallpaper's cut-out or layered movie, made on the depth worker as the
// application makes it.
bool prepareCutout(const std::string& home, const std::string& wallpaper)
{
    qv::DepthWorker worker(home, std::make_unique<qv::SaliencyMasker>());
    std::optional<bool> made;
    const auto done = [&](bool has) { made = has; };
    if (qv::Background::isVideo(wallpaper))
        worker.prepareVideo(wallpaper, nullptr, done);
    else
        worker.prepareStill(wallpaper, done);
    runUntil([&] { return made.has_value(); }, 600000);
    return made.value_or(false);
}

// The subject of a layered movie's first frame.
QImage firstSubject(const std::string& movie)
{
    QMediaPlayer player;
    QVideoSink sink;
    QImage frame;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&](const QVideoFrame& f) {
        if (frame.isNull())
            frame = f.toImage();
    });
    player.setVideoOutput(&sink);
    player.setSource(QUrl::fromLocalFile(QString::fromStdString(movie)));
    player.pause();
    runUntil([&] { return !frame.isNull() || player.mediaStatus() == QMediaPlayer::InvalidMedia; }, 20000);
    return qv::LayeredFrame::subject(frame);
}

// The movie and its subject in the depth folder, recorded for the wallpaper.
bool recordLayered(const std::string& home, const std::string& wallpaper, const std::string& movie)
{
    const std::string folder = qv::Depth::folder(home);
    const std::string video = folder + "/layered-shot.mp4";
    const std::string cutout = folder + "/matte-shot.png";
    std::filesystem::create_directories(folder);
    std::error_code failed;
    std::filesystem::copy_file(movie, video, std::filesystem::copy_options::overwrite_existing, failed);
    const QImage subject = firstSubject(movie);
    if (failed || subject.isNull() || !subject.save(QString::fromStdString(cutout)))
        return false;
    qv::Depth::record(home, wallpaper, {qv::Depth::stamp(wallpaper), cutout, video});
    return true;
}

// How much the cut-out layer changes the picture where the clock or title
// behind the subject draws nothing: there the subject should look exactly
// as the wallpaper does.
void checkCutout(QQuickView& view)
{
    const qv::test::CutoutLayers layers = qv::test::cutoutLayers(view);
    if (layers.shown.isNull()) {
        std::printf("cut-out check: no cut-out layer shown\n");
        return;
    }
    const qv::test::ChannelChange change =
        qv::test::channelChange(layers, [&](int x, int y) { return !layers.behindSubject(x, y); });
    std::printf("cut-out check: outside what sits behind the subject, the layer changes a channel by at most %d "
                "(at %d,%d); %.2f %% of the picture by more than 2\n",
                change.largest, change.at.x(), change.at.y(),
                100.0 * static_cast<double>(change.beyondRounding) / (layers.shown.width() * layers.shown.height()));
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options)
        return usage();
    const auto xserver = qv::bench::ownDisplay(options->width, options->height);
    // Qt 6 names its OpenGL renderer "rhi" and the graphics API apart.
    if (options->backend == "opengl") {
        ::setenv("QT_QUICK_BACKEND", "rhi", 1);
        ::setenv("QSG_RHI_BACKEND", "opengl", 1);
    } else if (options->backend) {
        ::setenv("QT_QUICK_BACKEND", "software", 1);
    }

    QGuiApplication app(argc, argv);
    qv::SceneFonts::load();
    // The hour cycle as the application takes it: GNOME's clock-format where
    // the desktop keeps one, else the locale's.
    qv::setHourCycleReader(qv::GnomeClockFormat::hourCycle);
    qv::chooseGraphicsBackend();

    qv::test::TempDir demoHome;
    const bool demo = !options->home;
    const std::string home = demo ? demoHome.path() : *options->home;
    if (demo)
        qv::Background::write(home, appearanceFor(*options));
    if (options->cutout && options->wallpaper && !prepareCutout(home, *options->wallpaper))
        std::fprintf(stderr, "qv-shot: the wallpaper has no subject to cut out\n");
    if (demo && options->layered && options->wallpaper && !recordLayered(home, *options->wallpaper, *options->layered)) {
        std::fprintf(stderr, "qv-shot: cannot read the layered movie %s\n", options->layered->c_str());
        return 1;
    }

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
    QObject* model = view.rootObject()->property("model").value<QObject*>();
    const auto* cutout = view.rootObject()->findChild<QQuickItem*>("subjectCutout");
    // The wallpaper, the depth map and the cut-out load off the main thread,
    // one after the other; the pictures fade in over 0.8 s.
    runUntil([&] { return !wallpaper->property("busy").toBool(); }, 200);
    runUntil([&] { return !wallpaper->property("busy").toBool(); }, 20000);
    runUntil([&] { return sceneFeed.cutoutPath().isEmpty() || model->property("hasDepthMap").toBool(); }, 5000);
    runUntil([&] { return !cutout->isVisible() || cutout->property("loaded").toBool(); }, 20000);
    // A video wallpaper plays a while, so that the frames drawn are its own.
    if (model->property("videoWallpaper").toBool())
        qv::test::runUntilAskingEvery(50, [&] {
            const auto* video = view.rootObject()->findChild<qv::VideoWallpaperView*>("videoWallpaperView");
            return video && video->playing() && video->player().position() > 500;
        });
    settle(view);
    if (options->later > 0) {
        clock.advance(options->later);
        settle(view);
    }
    const QImage shot = view.grabWindow();
    if (shot.isNull() || !shot.save(QString::fromStdString(options->out))) {
        std::fprintf(stderr, "qv-shot: cannot write %s\n", options->out.c_str());
        return 1;
    }
    if (options->cutoutCheck)
        checkCutout(view);
    return 0;
}
