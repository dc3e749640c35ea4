// The processor time and the hand-offs to Qt's thread pool of the lyrics
// panel's glides, as the scene draws them at 1920×1080: the panel moves on a
// line and draws a frame every 1/30 s until the glide has settled (1.2 s).
//   lyrics-glide [--glides N] [--bare]
// The classic layout's panel on clear glass, or with --bare the side layout's
// panel without glass, whose rows reach past its sides. The rows' pictures are
// made during the first glide and found again after it, as on screen.
// Prints, per frame: the main thread's processor time, the whole process's
// (the pool's threads included), and how often the main thread gave up the
// processor to wait (for the pool's pieces, mostly).
#include "bench/ProcessorTime.h"
#include "scene/logic/ClassicLayout.h"
#include "scene/qt/items/LyricsView.h"
#include "scene/qt/items/SceneTransition.h"
#include "scene/qt/models/SceneFeed.h"
#include "tests/support/FeedHarness.h"

#include <QGuiApplication>
#include <QQuickWindow>


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qv;

// The scene's scale at 1920×1080.
constexpr double scale = 1.35;
constexpr double framesPerSecond = 30;
constexpr double glideSeconds = 1.2;

class Lyrics : public LyricsView {
public:
    void frame() { (void)RenderedItem::picture(1.0); }
};

using Usage = bench::ProcessorTime;

// A reply long enough for many glides, some of its lines wrapping.
std::vector<StreamLine> reply(double at, int glides)
{
    const char* texts[] = {
        "Reading the handlers.",
        "Replaying last week's events against the new handlers, one by one, with the old ones beside them.",
        "No mismatches across 1,204 events.",
        "Two of them were slow: the retry path waits for a lock it already holds.",
        "Opening a pull request with the migration and a note on the slow ones.",
    };
    std::vector<StreamLine> lines;
    for (int64_t k = 0; k <= glides + 4; ++k)
        lines.push_back({texts[k % 5], at, k});
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    int glides = 20;
    bool bare = false;
    for (int k = 1; k < argc; ++k) {
        if (!std::strcmp(argv[k], "--glides") && k + 1 < argc) {
            glides = std::max(1, std::atoi(argv[++k]));
        } else if (!std::strcmp(argv[k], "--bare")) {
            bare = true;
        } else {
            std::fprintf(stderr, "usage: lyrics-glide [--glides N] [--bare]\n");
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    test::FeedHarness harness;
    SceneFeed feed(harness.feed(), harness.clock());
    SceneTransition::runBy(&harness.clock());
    QQuickWindow window;
    Lyrics view;
    view.setParentItem(window.contentItem());
    view.setSize(QSizeF(ClassicLayout::lyricsWidth, ClassicLayout::lyricsHeight) * scale);
    view.setS(scale);
    view.setBare(bare);
    view.setGlass(QStringLiteral("clear"));
    view.setFeed(&feed);
    view.setLines(streamList(reply(harness.clock().now() - 5, glides)));
    view.setActive(true);
    view.frame();

    const int framesPerGlide = static_cast<int>(glideSeconds * framesPerSecond);
    Usage first{};
    for (int glide = 0; glide <= glides; ++glide) {
        // The first glide makes the rows' pictures; it is not counted.
        if (glide == 1)
            first = bench::processorTime();
        harness.clock().advance(20);
        view.advanceNow();
        for (int frame = 0; frame < framesPerGlide; ++frame) {
            harness.clock().advance(1 / framesPerSecond);
            view.frame();
        }
    }
    const Usage last = bench::processorTime();
    SceneTransition::runBy(nullptr);
    const double frames = static_cast<double>(glides) * framesPerGlide;
    std::printf("%s panel, %d glides, %.0f frames\n", bare ? "bare" : "classic", glides, frames);
    std::printf("main thread   %.3f ms a frame\n", (last.thread - first.thread) * 1e3 / frames);
    std::printf("whole process %.3f ms a frame\n", (last.process - first.process) * 1e3 / frames);
    std::printf("waits         %.2f a frame\n", (last.waits - first.waits) / frames);
    return 0;
}
