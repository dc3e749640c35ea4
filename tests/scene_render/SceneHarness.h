#pragma once

#include "core/feed/AgentFeed.h"
#include "core/store/BackgroundFile.h"
#include "scene/qt/items/SceneTransition.h"
#include "scene/qt/models/SceneFeed.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/QuickItems.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

#include <QColor>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace qv::test {

// The application of the scene tests, on an X server of their own, with the
// renderer their program was built for.
QGuiApplication& sceneApplication();

// A picture file: a plain colour, or a cut-out whose subject fills the given
// band of rows (fractions of the height) and is clear elsewhere.
std::string writePicture(const TempDir& dir, const std::string& name, double subjectTop = -1,
                         double subjectBottom = -1);
// Whether a pixel shows the plain colour of such a picture.
[[nodiscard]] bool isPlainPicture(QColor c);

struct SceneSetup {
    BackgroundFile appearance;
    // With a subject band, the wallpaper gets a cut-out whose subject fills
    // those rows, as the depth preparation leaves one in the depth folder.
    std::optional<std::pair<double, double>> subjectBand;
    // Or a cut-out file of the test's own, copied into the depth folder.
    std::optional<std::string> cutout;
    // The demo feed, or the live feed over the home, which reads only the
    // hook's state file.
    bool demo = true;
    // The hook's state.json, for a live feed.
    std::string stateFile;
    // With a subject band, a layered movie of the disc clip (VideoClips) in
    // the depth folder, as a video wallpaper's depth preparation leaves one.
    bool layeredMovie = false;
    // The scene's clock at the start.
    double start = 1'700'000'000.0;
};

// Every transition of the scene runs by the given clock while this lives, and
// moves only when the test moves it: what a test checks half-way, or after
// a fade, does not depend on how fast the machine runs.
class TransitionsByHand {
public:
    explicit TransitionsByHand(const Clock& clock) { SceneTransition::runBy(&clock); }
    TransitionsByHand(const TransitionsByHand&) = delete;
    TransitionsByHand& operator=(const TransitionsByHand&) = delete;
    ~TransitionsByHand() { SceneTransition::runBy(nullptr); }
};

// A feed over a home of its own, drawn in a window of the test's X server.
class SceneUnderTest {
public:
    explicit SceneUnderTest(const BackgroundFile& appearance,
                            std::optional<std::pair<double, double>> subjectBand = std::nullopt)
        : SceneUnderTest(SceneSetup{appearance, subjectBand})
    {
    }
    explicit SceneUnderTest(const SceneSetup& setup);

    [[nodiscard]] QQuickItem* root() const { return view.rootObject(); }
    [[nodiscard]] QObject* model() const { return root()->property("model").value<QObject*>(); }
    [[nodiscard]] QObject* wallpaper() const { return root()->property("wallpaper").value<QObject*>(); }
    [[nodiscard]] QQuickItem* layer(const char* name) const { return root()->findChild<QQuickItem*>(name); }
    [[nodiscard]] bool shows(const char* name) const
    {
        const QQuickItem* item = layer(name);
        return item && item->isVisible();
    }

    QGuiApplication& app = sceneApplication(); // before any window
    TempDir home;
    ManualClock clock{1'700'000'000.0};
    ManualScheduler scheduler;
    std::unique_ptr<AgentFeed> feed;
    std::unique_ptr<SceneFeed> sceneFeed;
    QQuickView view;
};

} // namespace qv::test
