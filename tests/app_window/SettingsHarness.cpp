/*
 * Wires up the settings window and drives it by item name and mouse click. Both windows share one
 * live feed, held by pointer, while each is handed a demo feed of its own. Until there is a
 * window, lookups give null and settling returns at once, so show() comes first. A click on an
 * item ends by settling, so the next lookup sees what the click caused to load.
 */
#include "tests/app_window/SettingsHarness.h"

#include "tests/support/QuickItems.h"
#include "tests/support/WindowPictures.h"

#include <QCoreApplication>
#include <QQmlIncubationController>

#include <QTest>

namespace qv::test {

std::unique_ptr<SceneFeed> demoFeed(AppHarness& app)
{
    FeedEnvironment environment;
    environment.clock = &app.clock;
    environment.scheduler = &app.scheduler;
    environment.home = app.home.path();
    return std::make_unique<SceneFeed>(std::make_unique<AgentFeed>(true, std::move(environment)), app.clock);
}

SettingsHarness::SettingsHarness(AppHarness::Options options,
                                 const std::function<void(const std::string& home)>& prepare)
    : app(std::move(options))
{
    if (prepare)
        prepare(app.home.path());
    catalog = std::make_unique<CatalogStore>(CatalogSource{app.home.path(), &app.clock, nullptr, QUrl(), {}});
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    liveFeed = std::make_unique<SceneFeed>(app.feed(), app.clock);
    preview = std::make_unique<PreviewWindow>(engine, demoFeed(app));
    preview->setLiveFeed(liveFeed.get());
    settings = std::make_unique<SettingsWindow>(engine, *app.defaults, *preview, demoFeed(app), catalog.get());
    settings->setLiveFeed(liveFeed.get());
}

// The body runs before the members are destroyed, so both windows go while the engine, feeds and
// catalogue still exist.
SettingsHarness::~SettingsHarness()
{
    settings->destroyWindow();
    preview->destroyWindow();
}

bool SettingsHarness::show()
{
    settings->show(&app.model());
    if (!window() || !runUntil([&] { return window()->isExposed(); }))
        return false;
    settle();
    return true;
}

QQuickItem* SettingsHarness::item(const QString& name) const
{
    return window() ? itemNamed(window()->contentItem(), name) : nullptr;
}

void SettingsHarness::click(QQuickItem* item) const
{
    if (!item)
        return;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
}

void SettingsHarness::chooseSegment(const QString& picker, const QString& title) const
{
    // Searched for inside the picker only, so pickers may share titles: "Dark" is looked up as
    // "segment-Dark".
    click(itemNamed(item(picker), QStringLiteral("segment-") + title));
}

void SettingsHarness::settle() const
{
    if (!window())
        return;
    const QQmlIncubationController* incubation = engine.incubationController();
    // With no incubation controller there is nothing to wait for. Loading comes first, then
    // deletion, so the frame awaited last reflects both.
    runUntil([&] { return !incubation || incubation->incubatingObjectCount() == 0; });
    // What Loaders let go is deleted later, which the application's event
    // loop does and processing events alone does not.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (window()->isExposed())
        drawsANewFrame(*window());
}

} // namespace qv::test
