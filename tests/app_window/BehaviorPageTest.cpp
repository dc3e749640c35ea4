// The Behavior page in a real window, clicked as a user would: each control
// changes the model and what it stores (settings.json, the autostart entry,
// Claude Code's settings), failures spring back with their red caption, the
// update check and its result, and the copy button's two seconds.
#include "app/agents/ApprovalHooks.h"
#include "app/linux/Autostart.h"
#include "app/support/DiagnosticsActions.h"
#include "core/sys/Files.h"
#include "tests/app/AppHarness.h"
#include "tests/app/UrlCatcher.h"
#include "tests/app_window/WindowTestApp.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/QuickItems.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WindowPictures.h"

#include <QElapsedTimer>
#include <QPalette>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace qv::test {
namespace {

using Json = nlohmann::json;

// The page takes the window's width less 48, so 660 gives it 612 and a test can narrow it by
// resizing the window alone. The window's colour comes from the palette, so a palette switch shows
// behind the page as well.
constexpr const char* host = R"(
import QtQuick
import QtQuick.Controls
import Quorvalent.App
ApplicationWindow {
    width: 660; height: 960; visible: true
    color: palette.window
    BehaviorPage { objectName: "page"; x: 24; y: 12; width: parent.width - 48 }
}
)";

// The caption expected under the approval switch whenever no error is shown. It is compared in
// full, so a change of wording on the page has to be made here too.
const std::string explanation = "Adds a small hook to Claude Code, so Quorvalent knows the moment an agent asks "
                                 "for permission. It also keeps your computer awake while agents work.";

class BehaviorPageTest : public ::testing::Test {
protected:
    BehaviorPageTest()
    {
        // The members already exist when this body runs, so the server can give its address. The
        // checks the tests start are answered from this loopback server, at the path they serve as
        // /feed.json.
        app.defaults->set(Updates::feedAddressKey, server.url("/feed.json").toString().toStdString());
    }
    ~BehaviorPageTest() override
    {
        // The page goes before the engine that made it and the model and diagnostics it works
        // with. Members are destroyed in reverse order, so keeping the window declared last gives
        // the same order.
        window.reset();
    }

    // The page is made when the test asks, so that files put in place first
    // are what it finds when it appears.
    void show()
    {
        // The import of Quorvalent.App in the host is looked up among the resources built into the
        // program.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(host, QUrl());
        // The cast gives null both when the QML fails to load and when its root is no window. A
        // failed assertion leaves only this function and not the calling test, which is why item()
        // allows for a missing window.
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        ASSERT_TRUE(runUntil([&] { return window->isExposed(); }));
    }

    [[nodiscard]] QQuickItem* item(const char* name) const
    {
        return window ? itemNamed(window->contentItem(), QString::fromLatin1(name)) : nullptr;
    }

    // Sends a real mouse press and release to the window at the middle of the item: one 40 by 20
    // at (500, 100) in the scene is clicked at (520, 110). The item must be visible but need not
    // be enabled, so a test can also show that a disabled button ignores the click.
    void click(const char* name)
    {
        QQuickItem* target = item(name);
        ASSERT_TRUE(target) << name;
        ASSERT_TRUE(target->isVisible()) << name;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // These readers use the item without checking for it, so they need a shown page and a name
    // that exists on it.
    [[nodiscard]] bool checked(const char* name) const { return item(name)->property("checked").toBool(); }
    [[nodiscard]] QString text(const char* name) const { return item(name)->property("text").toString(); }
    // A caption that is hidden or absent reads as an empty string, so isEmpty() means that the
    // user sees none.
    [[nodiscard]] QString caption(const char* row) const
    {
        QQuickItem* text = itemNamed(item(row), QStringLiteral("caption"));
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }
    // Red has to exceed green by more than 0.3 on a scale of 0 to 1. Grey text has the two equal,
    // whether light or dark, and so never counts as red, while 0.8 against 0.2 does.
    [[nodiscard]] bool captionIsRed(const char* row) const
    {
        const QColor colour = itemNamed(item(row), QStringLiteral("caption"))->property("color").value<QColor>();
        return colour.redF() > colour.greenF() + 0.3;
    }
    // The file is read again at each call, so a test sees what has been written by that moment. A
    // missing or malformed file makes the parse throw, which fails the test.
    [[nodiscard]] Json stored() const { return Json::parse(readWholeFile(app.defaults->path())); }

    QGuiApplication& gui = windowTestApplication(); // before anything of Qt's
    QNetworkAccessManager network;
    LoopbackHttpServer server;
    // The harness is given the address of the network manager, which is therefore declared above
    // it and outlives it.
    AppHarness app{{.launch = {.noWindow = true},
                    .hookPrograms = QV_PROGRAMS_FOLDER,
                    .autostart = true,
                    .network = &network}};
    // Collects each copied text in place of the system clipboard. The callback in diagnostics
    // appends to it, so it has to be declared first.
    std::vector<QString> clipboard;
    // The system description and the log are fixed empty values and the bus is an unconnected one,
    // so the report does not draw on the machine the test runs on.
    DiagnosticsActions diagnostics{{.model = &app.model(),
                                    .home = app.home.path(),
                                    .build = {"1.2.3", "", "Release"},
                                    .describeSystem = [] { return SystemDescription{}; },
                                    .recentLog = [] { return std::vector<ALog::Entry>{}; },
                                    .toClipboard = [this](const QString& text) { clipboard.push_back(text); },
                                    .sessionBus = QDBusConnection(QString())}};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(BehaviorPageTest, SwitchesChangeTheModelAndTheSettingsFile)
{
    show();
    struct Case {
        const char* control;
        const char* key;
        std::function<bool()> model;
    };
    const Case cases[] = {
        {"lockScreenControls", "lockScreenControls", [&] { return app.model().lockScreenControls(); }},
        {"recapOnReturn", "recapOnReturn", [&] { return app.model().recapOnReturn(); }},
        {"automaticChecks", Updates::automaticKey, [&] { return app.updates->checksAutomatically(); }},
    };
    // Two clicks per control, off and on again, each checked in the model, in the file and on the
    // switch itself. The expected values rest on starting from on, so a different default stops
    // the test at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_TRUE(checked(c.control)) << "on by default";
        click(c.control);
        EXPECT_FALSE(c.model());
        EXPECT_EQ(stored().at(c.key), false);
        EXPECT_FALSE(checked(c.control));
        click(c.control);
        EXPECT_TRUE(c.model());
        EXPECT_EQ(stored().at(c.key), true);
        EXPECT_TRUE(checked(c.control));
    }
}

TEST_F(BehaviorPageTest, ThePasswordRoomPickerStoresTheChosenValue)
{
    show();
    QQuickItem* picker = item("passwordRoom");
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->property("currentText").toString(), "Automatic");
    // Key presses go to the item with the focus, so the picker needs it before the first one.
    picker->forceActiveFocus();
    // Each Down moves one entry along the picker and chooses it: from Automatic the first stores
    // "always" and the second "never". The values here must keep the order of the picker's
    // entries.
    for (const char* expected : {"always", "never"}) {
        QTest::keyClick(window.get(), Qt::Key_Down);
        EXPECT_EQ(std::string(rawValue(app.model().passwordRoom())), expected);
        EXPECT_EQ(stored().at("passwordRoom"), expected);
    }
    EXPECT_EQ(picker->property("currentText").toString(), "Never");

    // A change made elsewhere shows on the picker after a choice was made here.
    app.model().setPasswordRoom(PasswordRoom::automatic);
    EXPECT_EQ(picker->property("currentText").toString(), "Automatic");
}

TEST_F(BehaviorPageTest, ApprovalAlertsRegisterTheHookInClaudeCodesSettings)
{
    show();
    // A separate object over the same home and programs folder as the application's, so that the
    // registration is checked without asking the model.
    const ApprovalHooks hooks(ApprovalHooks::Paths::forHome(app.home.path(), QV_PROGRAMS_FOLDER));
    EXPECT_FALSE(checked("approvalAlerts"));
    EXPECT_EQ(caption("approvalAlertsRow").toStdString(), explanation);

    click("approvalAlerts");
    EXPECT_TRUE(app.model().approvalAlerts());
    EXPECT_TRUE(hooks.isEnabled());
    EXPECT_TRUE(pathExists(hooks.paths().installedHook()));
    EXPECT_TRUE(checked("approvalAlerts"));

    click("approvalAlerts");
    EXPECT_FALSE(app.model().approvalAlerts());
    EXPECT_FALSE(hooks.isEnabled());
    EXPECT_FALSE(checked("approvalAlerts"));
    EXPECT_EQ(caption("approvalAlertsRow").toStdString(), explanation);
}

TEST_F(BehaviorPageTest, AFailedSwitchOnSpringsBackWithTheRedCaptionUntilATrySucceeds)
{
    // The object is never closed, so it cannot be parsed as JSON and the hook cannot be added to
    // it.
    const std::string broken = "{ \"model\": \"opus\", ";
    app.home.write(".claude/settings.json", broken);
    show();

    click("approvalAlerts");
    EXPECT_FALSE(checked("approvalAlerts"));
    EXPECT_FALSE(app.model().approvalAlerts());
    const QString error = caption("approvalAlertsRow");
    // The caption must be the model's own error word for word. Reading it through the pointer
    // requires that the failed click has set one.
    EXPECT_EQ(error.toStdString(), *app.model().approvalAlertsError());
    EXPECT_NE(error.toStdString(), explanation);
    EXPECT_TRUE(captionIsRed("approvalAlertsRow"));
    EXPECT_EQ(app.home.read(".claude/settings.json"), broken) << "the user's file is left alone";

    // With the file valid again the same switch is tried a second time, on a page that has stayed
    // open. The success has to clear the error left by the first try.
    app.home.write(".claude/settings.json", "{\"model\": \"opus\"}");
    click("approvalAlerts");
    EXPECT_TRUE(checked("approvalAlerts"));
    EXPECT_EQ(caption("approvalAlertsRow").toStdString(), explanation);
    EXPECT_FALSE(captionIsRed("approvalAlertsRow"));
}

TEST_F(BehaviorPageTest, ANumberThatWouldBeWrittenAsOtherTextKeepsTheFileAsItIs)
{
    // This is 10 to the 20th, above the largest 64-bit integer, 18446744073709551615. The JSON
    // library therefore reads it as a floating-point number and would write it back as 1e+20,
    // changing text that belongs to the user.
    const std::string users = "{\"n\": 100000000000000000000}";
    app.home.write(".claude/settings.json", users);
    show();

    click("approvalAlerts");
    EXPECT_FALSE(checked("approvalAlerts"));
    EXPECT_EQ(caption("approvalAlertsRow").toStdString(), description(HookFailure::inexactNumber));
    EXPECT_TRUE(captionIsRed("approvalAlertsRow"));
    EXPECT_EQ(app.home.read(".claude/settings.json"), users);
}

TEST_F(BehaviorPageTest, OpenAtLoginWritesAndRemovesTheAutostartEntry)
{
    const std::string entry = Autostart::standardEntryPath(app.home.path());
    show();
    EXPECT_FALSE(checked("openAtLogin"));

    click("openAtLogin");
    EXPECT_TRUE(pathExists(entry));
    EXPECT_TRUE(checked("openAtLogin"));
    // The path operator binds tighter than the plus, so the closing quote is joined on as part of
    // the file name. The entry must hold the program's whole path in double quotes.
    EXPECT_NE(readWholeFile(entry).find("Exec=\"" + app.home / "bin/quorvalent\""), std::string::npos);

    click("openAtLogin");
    EXPECT_FALSE(pathExists(entry));
    EXPECT_FALSE(checked("openAtLogin"));
}

TEST_F(BehaviorPageTest, OpenAtLoginShowsTheEntryFoundWhenThePageAppears)
{
    // Set directly on the login item before the page exists, so the switch can only be on because
    // the page looked at the entry.
    app.loginItem->setEnabled(true);
    show();
    EXPECT_TRUE(checked("openAtLogin"));

    // Changed behind the page's back: shown only when the page next appears,
    // by itself or with its window.
    struct Case {
        const char* name;
        std::function<void()> hide, show;
    };
    const Case cases[] = {
        {"window", [&] { window->hide(); }, [&] { window->show(); }},
        {"page", [&] { item("page")->setVisible(false); }, [&] { item("page")->setVisible(true); }},
    };
    // The entry starts enabled. The window case turns it off, and the switch stays on until the
    // window is hidden and shown; the page case then turns it on, and the switch stays off until
    // the page is. Each round flips whatever the one before left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool before = app.model().loginItemEnabled();
        app.loginItem->setEnabled(!before);
        EXPECT_EQ(checked("openAtLogin"), before);
        c.hide();
        c.show();
        EXPECT_EQ(checked("openAtLogin"), !before);
    }
}

TEST_F(BehaviorPageTest, ARefusedOpenAtLoginLeavesTheSwitchOff)
{
    // A file where the autostart folder belongs: the entry cannot be written.
    app.home.write(".config/autostart", "");
    show();
    // The write fails because of what stands in the path and not because of permissions, so it is
    // refused even when the tests run as root.
    click("openAtLogin");
    EXPECT_FALSE(checked("openAtLogin"));
    EXPECT_FALSE(app.model().loginItemEnabled());
}

TEST_F(BehaviorPageTest, CheckNowIsDisabledUntilTheUpdaterCanCheck)
{
    // The feed offers the very version that is running, so the check further down ends with
    // nothing newer.
    server.serve("/feed.json", {.body = R"({"version": "1.2.3", "download": "https://quorvalent.app/download"})"});
    show();
    EXPECT_EQ(caption("updatesRow"), "Quorvalent 1.2.3 (?). Checks for new versions in the background.");
    EXPECT_FALSE(item("checkNow")->isEnabled());
    // The button is visible but disabled, so the click must neither start a check nor bring up the
    // result row.
    click("checkNow");
    EXPECT_EQ(app.updates->state(), Updates::State::idle);
    EXPECT_FALSE(item("updateResult")->isVisible());

    click("automaticChecks");
    EXPECT_FALSE(app.updates->checksAutomatically()) << "the switch stays usable";

    // Work waiting in the application's main queue runs here, and the button is enabled only
    // afterwards. A test that wants to check for updates has to drain the queue first.
    app.mainQueue.drain();
    ASSERT_TRUE(item("checkNow")->isEnabled());
    click("checkNow");
    EXPECT_FALSE(item("checkNow")->isEnabled()) << "while the check runs";
    ASSERT_TRUE(runUntil([&] { return app.updates->state() != Updates::State::checking; }));
    EXPECT_TRUE(item("checkNow")->isEnabled());
    EXPECT_EQ(item("updateResult")->property("title").toString(), "Quorvalent is up to date.");
}

TEST_F(BehaviorPageTest, TheCheckShowsANewerReleaseOrWhyItFailed)
{
    // Collects the https addresses the page opens, in order, for the comparison at the end.
    UrlCatcher browser(QStringLiteral("https"));
    show();
    app.mainQueue.drain();
    struct Case {
        const char* name;
        QByteArray body;
        const char* title;
        bool error;
    };
    const Case cases[] = {
        {"newer", R"({"version": "1.4", "notes": "https://quorvalent.app/releases/1.4",
                     "download": "https://quorvalent.app/download"})",
         "Quorvalent 1.4 is available.", false},
        {"malformed", "{\"version\": ", "Couldn't check for updates.", true},
    };
    // The newer release shows a title and the download button but no caption. The cut-off feed
    // shows an error caption and no button. The second case also proves that the first one's
    // button goes away again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/feed.json", {.body = c.body});
        click("checkNow");
        ASSERT_TRUE(runUntil([&] { return app.updates->state() != Updates::State::checking; }));
        QQuickItem* result = item("updateResult");
        EXPECT_EQ(result->property("title").toString(), c.title);
        EXPECT_EQ(result->property("captionIsError").toBool(), c.error);
        EXPECT_EQ(caption("updateResult").isEmpty(), !c.error);
        EXPECT_EQ(item("download")->isVisible(), !c.error);
    }

    // The malformed case ran last and left no download button, so the newer release is fetched
    // once more before its links are clicked.
    server.serve("/feed.json", {.body = cases[0].body});
    click("checkNow");
    ASSERT_TRUE(runUntil([&] { return app.updates->state() == Updates::State::available; }));
    // The link and the button side by side once the row is laid out.
    ASSERT_TRUE(runUntil([&] { return item("download")->x() > item("releaseNotes")->width(); }));
    // A click is aimed at where the item is at that moment, so the two must have their final
    // places or one click could land on the other.
    click("download");
    click("releaseNotes");
    EXPECT_EQ(browser.opened, (std::vector<QUrl>{QUrl("https://quorvalent.app/download"),
                                                 QUrl("https://quorvalent.app/releases/1.4")}));
}

TEST_F(BehaviorPageTest, CopiedLastsTwoSecondsFromTheFirstOfTwoCopies)
{
    show();
    EXPECT_EQ(text("copyDiagnostics"), "Copy");
    QElapsedTimer sinceFirst;
    click("copyDiagnostics");
    sinceFirst.start();
    EXPECT_EQ(text("copyDiagnostics"), "Copied");
    ASSERT_EQ(clipboard.size(), 1u);
    EXPECT_EQ(clipboard.front().toStdString(), diagnostics.reportText());

    QTest::qWait(1000);
    // The second copy comes halfway through the first one's two seconds. It must reach the
    // clipboard although the button still says Copied.
    click("copyDiagnostics");
    EXPECT_EQ(clipboard.size(), 2u);
    EXPECT_EQ(text("copyDiagnostics"), "Copied");

    ASSERT_TRUE(runUntil([&] { return text("copyDiagnostics") == "Copy"; }, 5000));
    const qint64 shown = sinceFirst.elapsed();
    // The reset is due about 2000 ms after the first copy. Had the second copy restarted the wait,
    // it would come at about 3000, beyond the upper limit. The lower limit leaves 100 ms for an
    // inexact timer and for the stopwatch starting just after the click.
    EXPECT_GE(shown, 1900) << "Copied for the first copy's two seconds";
    EXPECT_LT(shown, 2900) << "the first reset ends it, not the second copy's";
}

TEST_F(BehaviorPageTest, TheFolderButtonRevealsTheStateFolder)
{
    // Collects the file addresses the page opens, so the test can compare the folder it was asked
    // to reveal.
    UrlCatcher fileManager(QStringLiteral("file"));
    show();
    click("revealStateFolder");
    EXPECT_TRUE(isDirectory(app.home / ".quorvalent"));
    EXPECT_EQ(fileManager.opened, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(app.home / ".quorvalent"))});
}

TEST_F(BehaviorPageTest, OpenSettingsStartsTheDesktopsScreenLockSettings)
{
    // A stand-in for GNOME's settings that writes down its arguments.
    const std::string record = app.home / "arguments";
    app.home.write("bin/gnome-control-center", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n");
    // The script has to be executable, or the search through PATH would not start it.
    ASSERT_EQ(::chmod((app.home / "bin/gnome-control-center").c_str(), 0755), 0);
    const ScopedEnv desktop("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    // The folder with the script comes first, so it is found ahead of a gnome-control-center
    // installed on the machine. Both variables are set before the page is made.
    const ScopedEnv path("PATH", app.home / "bin" + ":/usr/bin:/bin");
    show();
    click("screenSaverSettings");
    // The shell creates the file before printf has written to it, so the file existing is not
    // enough to wait for.
    ASSERT_TRUE(runUntil([&] { return pathExists(record) && !readWholeFile(record).empty(); }));
    EXPECT_EQ(readWholeFile(record), "privacy\n");
}

// At the settings window's narrowest the captions wrap and every control
// stays inside its card, on a light and on a dark window. With QV_SHOTS_DIR
// set, the page is saved there as behavior-light.png and behavior-dark.png.
TEST_F(BehaviorPageTest, FitsTheNarrowestWindowInLightAndDark)
{
    // Settings that cannot be parsed make the approval switch fail, so the layout is tried with
    // the error caption in place.
    app.home.write(".claude/settings.json", "not json");
    server.serve("/feed.json", {.body = R"({"version": "1.4", "notes": "https://quorvalent.app/releases/1.4",
                                           "download": "https://quorvalent.app/download"})"});
    show();
    click("approvalAlerts");
    app.mainQueue.drain();
    click("checkNow");
    ASSERT_TRUE(runUntil([&] { return app.updates->state() == Updates::State::available; }));
    // This gives a window of 612, and the page, 48 narrower, gets 564, which is the 620 less 56
    // waited for below.
    window->setWidth(620 - 56 + 48);
    QQuickItem* page = item("page");
    // The other tests keep the application's own palette.
    const struct Restore {
        QPalette palette = QGuiApplication::palette();
        // Done in a destructor because a failed assertion returns from the test early, and the
        // palette belongs to the whole application.
        ~Restore() { QGuiApplication::setPalette(palette); }
    } restore;
    struct Case {
        const char* name;
        QPalette palette;
    };
    // The two colours given are for buttons and for the window. The text, field, highlight and
    // link colours are then set by hand so they do not depend on what Qt derives from those two.
    QPalette dark(QColor(0x3a, 0x3a, 0x3a), QColor(0x24, 0x24, 0x24));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::ButtonText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Base, QColor(0x2c, 0x2c, 0x2c));
    dark.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    dark.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    for (const Case& c : {Case{"light", QPalette(QColor(0xf0, 0xf0, 0xf0), QColor(0xf6, 0xf5, 0xf4))},
                          Case{"dark", dark}}) {
        SCOPED_TRACE(c.name);
        QGuiApplication::setPalette(c.palette);
        // The page follows the window only once the resize has taken effect, so positions measured
        // sooner could belong to the old width.
        ASSERT_TRUE(runUntil([&] { return page->width() == 620 - 56; }));
        for (const char* control : {"lockScreenControls", "passwordRoom", "screenSaverSettings", "approvalAlerts",
                                    "openAtLogin", "checkNow", "download", "copyDiagnostics", "revealStateFolder"}) {
            QQuickItem* target = item(control);
            // Controls sit at different depths, so each is converted to the page's coordinates
            // first. At a width of 564 its right edge may reach 550 at most, and its left edge
            // must lie beyond 282.
            const QRectF box = target->mapRectToItem(page, target->boundingRect());
            EXPECT_LE(box.right(), page->width() - 14) << control;
            EXPECT_GT(box.left(), page->width() / 2) << control << " stays at the trailing edge";
        }
        if (const char* folder = std::getenv("QV_SHOTS_DIR")) {
            // The page starts 12 below the top of the window, so 24 more than its height leaves
            // the same margin underneath.
            const int height = static_cast<int>(page->height()) + 24;
            window->setHeight(height);
            ASSERT_TRUE(runUntil([&] { return window->height() == height; }));
            // The picture is taken only after a frame drawn since the resize, or it could show the
            // earlier layout.
            ASSERT_TRUE(drawsANewFrame(*window)) << "the page laid out at that height";
            window->grabWindow().save(QString::fromStdString(std::string(folder) + "/behavior-" + c.name + ".png"));
        }
    }
}

} // namespace
} // namespace qv::test
