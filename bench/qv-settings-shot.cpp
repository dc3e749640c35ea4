// Renders the settings window into a PNG, on an X server of its own:
//   qv-settings-shot [--page appearance|behavior] [--scheme light|dark] [--live N]
//                    [--wallpaper FILE] [--desktop FILE] [--catalog] [--own-clock]
//                    [--part window|card|picker|look] [--size WxH] OUT.png
// The window shows a model over a fresh home: the demo sessions in its card,
// or N live sessions (one of them waiting) with --live. --wallpaper makes
// FILE the user's own picture, --desktop makes FILE the desktop's picture,
// and --catalog puts the sample photographs of Debian's python3-skimage into
// the downloaded catalogue. --own-clock chooses
// the scene's own clock on the Appearance page. --part card or
// picker or look crops the picture to the preview card, the Background
// section or the Look section, scrolled into view. --size resizes the window
// first (it cannot go below 620 x 560).
#include "app/wallpaper/CatalogStore.h"
#include "app/windows/ControlsStyle.h"
#include "bench/SceneTool.h"
#include "core/store/AppearanceFile.h"
#include "tests/app_window/SampleCatalog.h"
#include "tests/app_window/SettingsHarness.h"
#include "tests/support/QuickItems.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

struct Options {
    QString page = QStringLiteral("appearance");
    bool dark = false;
    int live = 0;
    std::optional<std::string> wallpaper;
    std::optional<std::string> desktop;
    bool catalog = false;
    bool ownClock = false;
    std::string part = "window";
    std::optional<QSize> size;
    std::string out;
};

// The parts a picture can be cropped to, by the name of their item.
const std::map<std::string, const char*> partNames = {
    {"card", "previewCard"}, {"picker", "backgroundSection"}, {"look", "lookSection"}};

int usage()
{
    std::fputs("usage: qv-settings-shot [--page appearance|behavior] [--scheme light|dark] [--live N]\n"
               "                        [--wallpaper FILE] [--desktop FILE] [--catalog] [--own-clock]\n"
               "                        [--part window|card|picker|look] [--size WxH] OUT.png\n",
               stderr);
    return 2;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--page") {
            options.page = QString::fromStdString(value());
            if (options.page != u"appearance" && options.page != u"behavior")
                return std::nullopt;
        } else if (arg == "--scheme") {
            const std::string scheme = value();
            if (scheme != "light" && scheme != "dark")
                return std::nullopt;
            options.dark = scheme == "dark";
        } else if (arg == "--live") {
            const std::optional<int> live = qv::bench::number<int>(value());
            if (!live || *live < 0)
                return std::nullopt;
            options.live = *live;
        } else if (arg == "--wallpaper") {
            options.wallpaper = value();
        } else if (arg == "--desktop") {
            options.desktop = value();
        } else if (arg == "--catalog") {
            options.catalog = true;
        } else if (arg == "--own-clock") {
            options.ownClock = true;
        } else if (arg == "--size") {
            int width = 0;
            int height = 0;
            if (std::sscanf(value().c_str(), "%dx%d", &width, &height) != 2 || width < 16 || height < 16)
                return std::nullopt;
            options.size = QSize(width, height);
        } else if (arg == "--part") {
            options.part = value();
            if (options.part != "window" && !partNames.contains(options.part))
                return std::nullopt;
        } else if (!arg.empty() && arg[0] != '-' && options.out.empty()) {
            options.out = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.out.empty())
        return std::nullopt;
    return options;
}

std::vector<qv::AgentSession> liveSessions(int count, double now)
{
    std::vector<qv::AgentSession> sessions;
    for (int i = 0; i < count; ++i) {
        qv::AgentSession session = qv::test::workingSession("live-" + std::to_string(i), now, 12'000 * (i + 1));
        if (i == 0)
            session.status = qv::AgentStatus::waiting;
        sessions.push_back(session);
    }
    return sessions;
}

// The item's rectangle in the window's picture, a margin around it.
QRect cropOf(QQuickItem* item, qreal ratio, int margin)
{
    const QRectF box = item->mapRectToScene(item->boundingRect()).adjusted(-margin, -margin, margin, margin);
    return QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect();
}

// Scrolls the window's page so that the item shows near its top.
void scrollTo(QQuickItem* scroller, QQuickItem* item)
{
    auto* flickable = scroller ? scroller->property("contentItem").value<QQuickItem*>() : nullptr;
    auto* content = flickable ? flickable->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!content)
        return;
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y() - 24;
    const qreal most = std::max(0.0, flickable->property("contentHeight").toReal() - flickable->height());
    flickable->setProperty("contentY", std::clamp(top, 0.0, most));
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options)
        return usage();
    QGuiApplication& gui = qv::test::windowTestApplication();
    (void)gui;
    qv::ControlsStyle::followColorScheme(options->dark);

    qv::test::FakeDesktop desktop;
    desktop.picture = options->desktop;
    qv::test::SettingsHarness h({.launch = {.noWindow = true}, .desktop = &desktop}, [&](const std::string& home) {
        if (options->catalog)
            qv::test::fillSampleCatalog(home);
    });
    if (options->wallpaper) {
        const QString error = h.app.model().useChosenFile(QString::fromStdString(*options->wallpaper));
        if (!error.isEmpty())
            std::fprintf(stderr, "qv-settings-shot: %s\n", qPrintable(error));
        h.app.feed().refreshAppearance();
    }
    if (options->ownClock)
        h.app.model().setOwnClock(true);
    if (options->live > 0)
        h.app.report(liveSessions(options->live, h.app.clock.now()));
    h.settings->setPage(options->page);
    if (!h.show()) {
        std::fputs("qv-settings-shot: the settings window did not come up\n", stderr);
        return 1;
    }
    if (options->size) {
        h.window()->resize(*options->size);
        qv::test::runUntil([&] { return h.window()->size() == *options->size; }, 2000);
        qv::test::runUntil([] { return false; }, 300); // the page lays itself out anew
    }
    QQuickItem* part = nullptr;
    if (options->part != "window") {
        part = h.item(QString::fromLatin1(partNames.at(options->part)));
        if (!part) {
            std::fprintf(stderr, "qv-settings-shot: no %s on the %s page\n", options->part.c_str(),
                         qPrintable(options->page));
            return 1;
        }
        scrollTo(h.item(QStringLiteral("scroller")), part);
    }
    // Wallpapers and thumbnails load off the main thread; the scene fades them in.
    qv::test::runUntil([] { return false; }, 2500);
    QImage shot = h.window()->grabWindow();
    if (part) {
        const qreal ratio = shot.width() / double(h.window()->width());
        QQuickItem* page = h.item(QStringLiteral("scroller"));
        // The margin around the part stays below the window's header.
        shot = shot.copy(cropOf(part, ratio, 12).intersected(cropOf(page, ratio, 0)));
    }
    if (shot.isNull() || !shot.save(QString::fromStdString(options->out))) {
        std::fprintf(stderr, "qv-settings-shot: cannot write %s\n", options->out.c_str());
        return 1;
    }
    return 0;
}
