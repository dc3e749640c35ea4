// The side layouts drawn for real: the player column's title where the scene
// can find it, the queue's rows in the rotation's order, and the layout pill
// handing the chosen layout to the scene's host.
#include "tests/scene_render/SceneHarness.h"
#include "tests/support/QuickItems.h"
#include "tests/support/WindowPictures.h"

#include <QPointF>
#include <QRectF>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <cmath>
#include <string>
#include <vector>

namespace qv::test {
namespace {

BackgroundFile sideAppearance(SaverLayout layout)
{
    BackgroundFile appearance;
    appearance.layout = layout;
    appearance.mode = BackgroundFile::Mode::black;
    return appearance;
}

// The drawn items named `name`: the repeaters' rows and pill items are the
// scene's items but no QObject's children.
std::vector<QQuickItem*> drawn(const SceneUnderTest& scene, const char* name)
{
    return itemsNamed(scene.root(), QString::fromLatin1(name));
}

bool sideReady(const SceneUnderTest& scene)
{
    return runUntil([&] {
        const QQuickItem* title = scene.layer("sideTitle");
        return scene.model()->property("sceneHeight").toDouble() == 800 && scene.shows("playerColumn") && title &&
               !title->property("text").toString().isEmpty();
    });
}

// The visible items named `name`, top to bottom, by their texts.
std::vector<std::string> textsTopToBottom(const SceneUnderTest& scene, const char* name)
{
    std::vector<const QQuickItem*> items;
    for (const QQuickItem* item : drawn(scene, name))
        if (item->isVisible())
            items.push_back(item);
    std::sort(items.begin(), items.end(), [&](const QQuickItem* a, const QQuickItem* b) {
        return a->mapToItem(scene.root(), QPointF()).y() < b->mapToItem(scene.root(), QPointF()).y();
    });
    std::vector<std::string> texts;
    for (const QQuickItem* item : items)
        texts.push_back(item->property("text").toString().toStdString());
    return texts;
}

// The sessions after the focused one, wrapping round.
std::vector<std::string> upNextTitles(const AgentFeed& feed)
{
    const auto& sessions = feed.sessions();
    const auto focused = feed.focused();
    std::vector<std::string> titles;
    const auto at = std::find_if(sessions.begin(), sessions.end(),
                                 [&](const AgentSession& s) { return s.id == focused->id; });
    for (auto it = std::next(at); it != sessions.end(); ++it)
        titles.push_back(it->title);
    for (auto it = sessions.begin(); it != at; ++it)
        titles.push_back(it->title);
    return titles;
}

QPointF centreInWindow(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

TEST(SideLayoutRender, TheQueueListsTheOthersAfterTheFocusedTitle)
{
    SceneUnderTest scene(sideAppearance(SaverLayout::queue));
    ASSERT_TRUE(sideReady(scene));
    const auto focused = scene.feed->focused();
    ASSERT_TRUE(focused);
    EXPECT_EQ(scene.layer("sideTitle")->property("text").toString().toStdString(), focused->title);

    const std::vector<std::string> expected = upNextTitles(*scene.feed);
    ASSERT_FALSE(expected.empty());
    // Rows that moved while the list settled glide to their places first.
    EXPECT_TRUE(runUntil([&] { return textsTopToBottom(scene, "queueRowTitle") == expected; }));
    EXPECT_EQ(textsTopToBottom(scene, "queueRowTitle"), expected);
    EXPECT_EQ(scene.layer("queueHeader")->property("text").toString(), "Playing Next");
    EXPECT_FALSE(scene.shows("nothingElse"));
    EXPECT_FALSE(scene.shows("sideLyrics"));

    // The title's frame reaches the scene, as wide as the title is drawn.
    ASSERT_TRUE(runUntil([&] { return !scene.model()->property("titleFrame").toRectF().isEmpty(); }));
    const QQuickItem* title = scene.layer("sideTitle");
    const QRectF frame = scene.model()->property("titleFrame").toRectF();
    EXPECT_DOUBLE_EQ(frame.width(), title->width());
    EXPECT_NEAR(frame.y(), title->mapToItem(scene.root(), QPointF()).y(), 1.0);
}

// A tap on the pill hands its layout on, also the one already shown; a scene
// whose host takes no layout choices hands on nothing.
TEST(SideLayoutRender, ThePillHandsOnTheChosenLayout)
{
    struct Case {
        bool layoutChoice;
        const char* item;
        QStringList chosen;
    };
    const Case cases[] = {
        {true, "pillItem_lyrics", {"lyrics"}},
        {true, "pillItem_queue", {"queue"}},
        {false, "pillItem_lyrics", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        SCOPED_TRACE(c.layoutChoice);
        SceneUnderTest scene(sideAppearance(SaverLayout::queue));
        scene.root()->setProperty("layoutChoice", c.layoutChoice);
        ASSERT_TRUE(sideReady(scene));
        QSignalSpy chosen(scene.root(), SIGNAL(layoutChosen(QString)));
        const std::vector<QQuickItem*> items = drawn(scene, c.item);
        ASSERT_EQ(items.size(), 1U);
        const QQuickItem* item = items.front();
        ASSERT_TRUE(item->isVisible());
        ASSERT_TRUE(runUntil([&] { return item->isEnabled() == c.layoutChoice; }));
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, centreInWindow(item).toPoint());
        runUntil([&] { return chosen.count() > 0; }, c.chosen.isEmpty() ? 300 : 5000);
        QStringList got;
        for (const QList<QVariant>& call : chosen)
            got.append(call.at(0).toString());
        EXPECT_EQ(got, c.chosen);
    }
}

// The share of the bar's middle row drawn in the fill's white rather than the
// track's grey, over a black wallpaper.
double filledShare(const QImage& shot, const QQuickItem* bar)
{
    const QRectF rect = bar->mapRectToScene(bar->boundingRect());
    const int y = static_cast<int>(rect.center().y());
    int filled = 0;
    int all = 0;
    for (int x = static_cast<int>(std::ceil(rect.left())); x < static_cast<int>(rect.right()); ++x, ++all)
        filled += shot.pixelColor(x, y).lightness() > 150 ? 1 : 0;
    return all ? double(filled) / all : 0;
}

// The wide bar of the side layouts draws the todos' share, the dot of none
// done and the full bar of a finished session, in its own opacities.
TEST(SideLayoutRender, TheWideBarFillsWithTheTodosDone)
{
    const double now = 1'700'000'000.0;
    const auto todos = [](int done) {
        std::string list;
        for (int i = 0; i < 4; ++i)
            list += fmt::format(R"({}{{"title": "step {}", "status": "{}"}})", i ? "," : "", i,
                                i < done ? "completed" : "pending");
        return "[" + list + "]";
    };
    const struct {
        const char* name;
        std::string session; // the fields after the status
        const char* fill;
        double least, most; // of the bar drawn filled
    } cases[] = {
        {"2 of 4 done", fmt::format(R"("status": "working", "todos": {})", todos(2)), "fraction", 0.45, 0.55},
        {"0 of 4 done shows the dot", fmt::format(R"("status": "working", "todos": {})", todos(0)), "fraction",
         0.005, 0.05},
        // Shown while the user is away, who left before it finished.
        {"a finished session", fmt::format(R"("status": "done", "endedAt": {})", now - 5), "full", 0.97, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneSetup setup{sideAppearance(SaverLayout::lyrics)};
        setup.demo = false;
        setup.stateFile = fmt::format(R"({{"sessions": {{"s1": {{"id": "s1", "agent": "Claude", "title": "Bar",
            "startedAt": {0}, "turnStartedAt": {0}, "updatedAt": {1}, {2}}}}}}})",
                                      now - 300, now - 5, c.session);
        SceneUnderTest scene(setup);
        scene.feed->beginAway(now - 60);
        scene.scheduler.fire(); // the next tick
        ASSERT_TRUE(sideReady(scene));
        const std::vector<QQuickItem*> bars = drawn(scene, "wideProgressBar");
        ASSERT_EQ(bars.size(), 1U);
        const QQuickItem* bar = bars.front();
        EXPECT_EQ(bar->property("fill").toString(), c.fill);
        EXPECT_DOUBLE_EQ(bar->property("trackOpacity").toDouble(), 0.22);
        EXPECT_DOUBLE_EQ(bar->property("fillOpacity").toDouble(), 0.9);
        // The fill glides to its share; the picture counts once the glide is
        // over, as a bar gliding to the wrong share passes the right one.
        ASSERT_TRUE(runUntil([&] { return !anyTransitionRunning(scene.root()); }));
        QImage shot;
        EXPECT_TRUE(drawsWithin(scene.view, [&](const QImage& look) {
            const double share = filledShare(look, bar);
            return share >= c.least && share <= c.most;
        }, &shot)) << "drawn filled: " << filledShare(shot, bar);
    }
}

// QML's warnings while a scene is made and laid out.
class Warnings {
public:
    Warnings() { s_lines.clear(), m_previous = qInstallMessageHandler(&Warnings::keep); }
    ~Warnings() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] static const QStringList& lines() { return s_lines; }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines.append(message); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// What the copy of the title behind the subject puts on screen: the pixels
// that change when it is hidden, as a mask (255 where it shows).
QImage drawnByCopy(SceneUnderTest& scene)
{
    QQuickItem* behind = scene.layer("titleBehind");
    const QImage shown = scene.view.grabWindow();
    behind->setOpacity(0);
    const QImage hidden = scene.view.grabWindow();
    behind->setOpacity(1);
    QImage drawn(shown.size(), QImage::Format_Grayscale8);
    drawn.fill(0);
    // Glyphs, not the faint end of their shadow.
    constexpr int glyphStep = 60;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (std::abs(shown.pixelColor(x, y).lightness() - hidden.pixelColor(x, y).lightness()) > glyphStep)
                drawn.scanLine(y)[x] = 255;
    return drawn;
}

int countIn(const QImage& mask, const QRectF& area)
{
    int count = 0;
    const QRect pixels = area.toAlignedRect() & mask.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += mask.scanLine(y)[x] ? 1 : 0;
    return count;
}

QRectF inWindow(const QQuickItem* item)
{
    return item->mapRectToScene(item->boundingRect());
}

// The title behind the subject drawn whole: the column lays its title out
// on all its lines, the copy stands on it, the copy's second line shows
// where the column's would be, and nothing of it falls on the agent line
// below.
void expectTitleDrawnWhole(SceneUnderTest& scene)
{
    const QQuickItem* title = scene.layer("sideTitle");
    const QQuickItem* agentLine = scene.layer("agentLine");
    ASSERT_TRUE(title && agentLine);
    EXPECT_EQ(title->height(), title->implicitHeight()) << "the column's title holds all its lines";
    const QRectF laidOut = inWindow(title);
    const double lineHeight = laidOut.height() / title->property("lineCount").toInt();
    const QImage drawn = drawnByCopy(scene);
    const QRectF secondLine(laidOut.left(), laidOut.top() + lineHeight, laidOut.width(), lineHeight);
    EXPECT_GT(countIn(drawn, secondLine), 100) << "the second line shows where the column has it";
    const QRectF below = inWindow(agentLine);
    const QRectF belowMiddle(below.left(), below.top() + below.height() / 4, below.width(), below.height() / 2);
    EXPECT_EQ(countIn(drawn, belowMiddle), 0) << "nothing of the title over the agent line";
}

// A title that wraps onto two lines behind the wallpaper's subject: the copy
// behind the subject stands where the column's title is laid out, both lines
// of it, and the column lays itself out without going round in circles. The
// finished session's title is the one that used to end as one line and a
// sliver over the agent line, with the column's own title one line high.
TEST(SideLayoutRender, ATwoLineTitleBehindTheSubjectStandsWhereTheColumnsDoes)
{
    const double now = 1'700'000'000.0;
    const struct {
        const char* name;
        std::string title;
        std::string status; // the session's fields after its title
    } cases[] = {
        {"a working session", "Move the billing service onto the new event queue", R"("status": "working")"},
        {"a finished session, shown while the user is away", "Lock-screen saver for agent progress",
         fmt::format(R"("status": "done", "startedAt": {0}, "turnStartedAt": {0}, "endedAt": {1},
            "todos": [{{"title": "one", "status": "completed"}}, {{"title": "two", "status": "completed"}}])",
                     now - 300, now - 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Warnings warnings;
        TempDir files;
        SceneSetup setup{sideAppearance(SaverLayout::lyrics), std::pair{0.78, 1.0}};
        setup.appearance.mode = BackgroundFile::Mode::image;
        setup.appearance.imagePath = writePicture(files, "wall.png");
        setup.demo = false;
        // The hook's state file with the one session under `title`, updated at `at`.
        const auto stateWith = [&](const std::string& title, double at) {
            return fmt::format(R"({{"sessions": {{"s1": {{"id": "s1", "agent": "Claude", "title": "{}",
            "updatedAt": {}, {}}}}}}})", title, at, c.status);
        };
        setup.stateFile = stateWith(c.title, now);
        SceneUnderTest scene(setup);
        scene.feed->beginAway(now - 60);
        scene.scheduler.fire();
        ASSERT_TRUE(sideReady(scene));
        ASSERT_TRUE(runUntil([&] { return scene.shows("titleBehind"); })) << "the subject reaches the title";
        const QQuickItem* title = scene.layer("sideTitle");
        const QQuickItem* behind = scene.layer("titleBehind");
        ASSERT_TRUE(runUntil([&] { return behind->property("lineCount").toInt() == 2; }));
        // Whatever moves the title (its header sliding in, the cards' drift),
        // the copy ends where the title is, as tall as all its lines; a copy
        // left behind, or a title cut to one line, never gets there.
        const auto standsOnTitle = [&] {
            const QRectF laidOut = inWindow(title);
            const QRectF drawn = inWindow(behind);
            return std::abs(drawn.x() - laidOut.x()) <= 1 && std::abs(drawn.y() - laidOut.y()) <= 1 &&
                   std::abs(drawn.height() - laidOut.height()) <= 1 &&
                   std::abs(drawn.height() - title->implicitHeight()) <= 1;
        };
        EXPECT_TRUE(runUntil(standsOnTitle));
        EXPECT_EQ(title->property("lineCount").toInt(), 2);
        EXPECT_FALSE(title->property("truncated").toBool());
        EXPECT_FALSE(behind->property("truncated").toBool()) << "both lines are drawn";
        expectTitleDrawnWhole(scene);

        // The title grows from one line to two while it stands behind.
        std::ofstream(scene.home / ".quorvalent/state.json") << stateWith("Billing", now + 1);
        scene.clock.advance(1);
        scene.scheduler.fire();
        ASSERT_TRUE(runUntil([&] { return title->property("lineCount").toInt() == 1; }));
        std::ofstream(scene.home / ".quorvalent/state.json") << stateWith(c.title, now + 2);
        scene.clock.advance(1);
        scene.scheduler.fire();
        ASSERT_TRUE(runUntil([&] { return title->property("lineCount").toInt() == 2; }));
        EXPECT_TRUE(runUntil(standsOnTitle)) << "after growing to two lines";
        expectTitleDrawnWhole(scene);

        // The cards drift on with the seconds while the title stays as it is.
        const QQuickItem* cards = scene.layer("cards");
        const QPointF start = cards->position();
        for (int step = 1; step <= 4; ++step) {
            scene.clock.advance(45);
            const double later = scene.clock.now();
            ASSERT_TRUE(runUntil([&] { return scene.model()->property("now").toDouble() == later; }));
            EXPECT_TRUE(runUntil(standsOnTitle)) << "after " << step * 45 << " more seconds";
        }
        EXPECT_NE(cards->position(), start) << "the cards have drifted";
        for (const QString& line : warnings.lines())
            EXPECT_FALSE(line.contains(QStringLiteral("Binding loop"))) << line.toStdString();
    }
}

} // namespace
} // namespace qv::test
