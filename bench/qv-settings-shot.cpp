// Renders the settings window into a PNG, on an X server of its own:
//   qv-settings-shot [--page appearance|behavior] [--scheme light|dark] [--live N]
//                    [--wallpaper FILE] [--catalog] [--part window|card|picker] OUT.png
// The window shows a model over a fresh home: the demo sessions in its card,
// or N live sessions (one of them waiting) with --live. --wallpaper makes
// FILE the user's own picture, and --catalog puts the sample photographs of
// Debian's python3-skimage into the downloaded catalogue. --part card or
// picker crops the picture to the preview card or to the background picker,
// scrolled into view.
#include "app/wallpaper/CatalogStore.h"
#include "app/windows/ControlsStyle.h"
#include "core/store/AppearanceFile.h"
#include "core/store/Catalog.h"
#include "tests/app_window/SettingsHarness.h"
#include "tests/support/QuickItems.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

struct Options {
    QString page = QStringLiteral("appearance");
    bool dark = false;
    int live = 0;
    std::optional<std::string> wallpaper;
    bool catalog = false;
    std::string part = "window";
    std::string out;
};

constexpr const char* samplePhotos = "/usr/lib/python3/dist-packages/skimage/data";

int usage()
{
    std::fputs("usage: qv-settings-shot [--page appearance|behavior] [--scheme light|dark] [--live N]\n"
               "                        [--wallpaper FILE] [--catalog] [--part window|card|picker] OUT.png\n",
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
            const std::string n = value();
            const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), options.live);
            if (error != std::errc() || end != n.data() + n.size() || options.live < 0)
                return std::nullopt;
        } else if (arg == "--wallpaper") {
            options.wallpaper = value();
        } else if (arg == "--catalog") {
            options.catalog = true;
        } else if (arg == "--part") {
            options.part = value();
            if (options.part != "window" && options.part != "card" && options.part != "picker")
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

// A few sample photographs copied into the catalogue folder, with their index.
void fillCatalog(const std::string& home)
{
    const std::filesystem::path folder = qv::Catalog::folder(home);
    std::filesystem::create_directories(folder);
    qv::Catalog::Index index;
    struct Sample {
        const char* id;
        const char* title;
        const char* credit;
    };
    for (const Sample& s : {Sample{"coffee", "Morning Coffee", "Rachel Michetti"},
                            Sample{"chelsea", "Chelsea the Cat", "Stefan van der Walt"},
                            Sample{"astronaut", "Astronaut", nullptr}, Sample{"rocket", "Launch Pad", nullptr}}) {
        const std::filesystem::path to = folder / (std::string(s.id) + ".png");
        std::error_code ignored;
        std::filesystem::copy_file(std::filesystem::path(samplePhotos) / (std::string(s.id) + ".png"), to,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        index.items.push_back({s.id, s.title, s.credit ? std::optional<std::string>(s.credit) : std::nullopt,
                               to.string()});
    }
    index.fetchedAt = 1'700'000'000;
    qv::Catalog::write(home, index);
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

    qv::test::SettingsHarness h({.launch = {.noWindow = true}}, [&](const std::string& home) {
        if (options->catalog)
            fillCatalog(home);
        if (options->wallpaper) {
            qv::BackgroundFile appearance;
            appearance.mode = qv::BackgroundFile::Mode::image;
            appearance.imagePath = *options->wallpaper;
            qv::Background::write(home, appearance);
        }
    });
    if (options->wallpaper)
        h.app.feed().refreshAppearance();
    if (options->live > 0)
        h.app.report(liveSessions(options->live, h.app.clock.now()));
    h.settings->setPage(options->page);
    if (!h.show()) {
        std::fputs("qv-settings-shot: the settings window did not come up\n", stderr);
        return 1;
    }
    QQuickItem* part = nullptr;
    if (options->part != "window") {
        part = h.item(QString::fromStdString(options->part == "card" ? "previewCard" : "backgroundPicker"));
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
    if (part)
        shot = shot.copy(cropOf(part, shot.width() / double(h.window()->width()), 12));
    if (shot.isNull() || !shot.save(QString::fromStdString(options->out))) {
        std::fprintf(stderr, "qv-settings-shot: cannot write %s\n", options->out.c_str());
        return 1;
    }
    return 0;
}
