#pragma once

#include "app/wallpaper/CatalogStore.h"
#include "app/windows/preview/PreviewWindow.h"
#include "app/windows/settings/SettingsWindow.h"
#include "tests/app/AppHarness.h"
#include "tests/app_window/WindowTestApp.h"

#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

namespace qv::test {

// The demo sessions as a scene feed, on the harness's clock and scheduler.
[[nodiscard]] std::unique_ptr<SceneFeed> demoFeed(AppHarness& app);

// The settings window of a model over a temporary home, with the preview
// window it opens and the catalogue store it reads, as the application wires
// them; shown by show().
class SettingsHarness {
public:
    // `prepare` runs on the home before the catalogue store reads it.
    explicit SettingsHarness(AppHarness::Options options = {.launch = {.noWindow = true}},
                             const std::function<void(const std::string& home)>& prepare = {});
    ~SettingsHarness();

    // Shows the window and waits until it is on screen and laid out.
    [[nodiscard]] bool show();
    [[nodiscard]] QQuickWindow* window() const { return settings->window(); }
    // The item of that name in the window, made by a Loader or Repeater or not.
    [[nodiscard]] QQuickItem* item(const QString& name) const;
    // A press and release at the item's centre, as a user would click.
    void click(QQuickItem* item) const;
    // The segment of that title in the picker of that name.
    void chooseSegment(const QString& picker, const QString& title) const;
    // Waits until the items that load by themselves are made and a frame
    // begun after them is drawn.
    void settle() const;

    QGuiApplication& gui = windowTestApplication(); // before anything of Qt's
    AppHarness app;
    QQmlEngine engine;
    std::unique_ptr<SceneFeed> liveFeed;
    std::unique_ptr<PreviewWindow> preview;
    std::unique_ptr<CatalogStore> catalog;
    std::unique_ptr<SettingsWindow> settings;
};

} // namespace qv::test
