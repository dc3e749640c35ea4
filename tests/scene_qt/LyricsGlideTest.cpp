#include "scene/qt/items/LyricsView.h"
#include "scene/qt/items/SceneTransition.h"
#include "scene/qt/models/SceneFeed.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/support/FeedHarness.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// The view's picture as a window of the given pixels per point is handed it.
class Lyrics : public LyricsView {
public:
    [[nodiscard]] QImage frame(qreal ratio) { return RenderedItem::picture(ratio); }
};

// The glide runs by the test's clock while this lives.
class GlideByHand {
public:
    explicit GlideByHand(const Clock& clock) { SceneTransition::runBy(&clock); }
    GlideByHand(const GlideByHand&) = delete;
    GlideByHand& operator=(const GlideByHand&) = delete;
    ~GlideByHand() { SceneTransition::runBy(nullptr); }
};

struct Look {
    const char* name;
    qreal s;
    QSizeF size;
    bool bare;
    const char* glass;
    qreal ratio;
};

// One reply of several lines, one of them long enough to wrap, so that the
// panel starts at its first line and reads on.
std::vector<StreamLine> reply(double at)
{
    const char* texts[] = {
        "Reading the handlers.",
        "Replaying last week's events against the new handlers, one by one, with the old ones beside them.",
        "No mismatches across 1,204 events.",
        "Two of them were slow.",
        "Opening a pull request with the migration and a note on the slow ones.",
        "Done.",
    };
    std::vector<StreamLine> lines;
    int64_t index = 0;
    for (const char* text : texts)
        lines.push_back({text, at, index++});
    return lines;
}

// The frames of a glide as the view draws them: the panel appears, moves on
// a line, moves on again half-way through that glide, gets a new line at the
// end while gliding, and settles.
std::vector<QImage> glideFrames(const Look& look)
{
    application();
    FeedHarness harness;
    SceneFeed feed(harness.feed(), harness.clock());
    const GlideByHand byHand(harness.clock());
    QQuickWindow window;
    Lyrics view;
    view.setParentItem(window.contentItem());
    view.setSize(look.size);
    view.setS(look.s);
    view.setBare(look.bare);
    view.setGlass(QString::fromLatin1(look.glass));
    view.setFeed(&feed);
    std::vector<StreamLine> lines = reply(harness.clock().now() - 5);
    view.setLines(streamList(lines));
    view.setActive(true);

    std::vector<QImage> frames{view.frame(look.ratio)};
    const auto readOn = [&] {
        harness.clock().advance(20);
        view.advanceNow();
    };
    const auto at = [&](double seconds) {
        harness.clock().advance(seconds);
        frames.push_back(view.frame(look.ratio));
    };
    readOn();
    for (const double step : {0.033, 0.25})
        at(step);
    readOn(); // a line further on from where the first glide has come to
    for (const double step : {0.2, 0.45})
        at(step);
    lines.push_back({"And one more line, just in.", harness.clock().now(), 0});
    view.setLines(streamList(lines));
    for (const double step : {0.3, 0.2})
        at(step);
    return frames;
}

QImage stacked(const std::vector<QImage>& frames)
{
    const QSize size = frames.front().size();
    QImage sheet(size.width(), size.height() * static_cast<int>(frames.size()), QImage::Format_ARGB32_Premultiplied);
    for (size_t k = 0; k < frames.size(); ++k)
        for (int y = 0; y < size.height(); ++y)
            std::memcpy(sheet.scanLine(static_cast<int>(k) * size.height() + y), frames[k].constScanLine(y),
                        static_cast<size_t>(size.width()) * 4);
    return sheet;
}

// The premultiplied bytes as they are, kept in a PNG without conversion.
QImage asStored(const QImage& premultiplied)
{
    return QImage(premultiplied.constBits(), premultiplied.width(), premultiplied.height(),
                  premultiplied.bytesPerLine(), QImage::Format_ARGB32)
        .copy();
}

// How two pictures of one size differ: how many pixels, and the first.
std::string difference(const QImage& a, const QImage& b)
{
    int count = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QStringLiteral(" first at %1,%2: %3 for %4")
                            .arg(x)
                            .arg(y)
                            .arg(a.pixel(x, y), 8, 16, QChar('0'))
                            .arg(b.pixel(x, y), 8, 16, QChar('0'))
                            .toStdString();
    return std::to_string(count) + " pixels differ," + first;
}

QString referencePath(const Look& look)
{
    return QStringLiteral(QV_SCENE_QT_FIXTURES "/lyrics-glide/%1.png").arg(QString::fromLatin1(look.name));
}

// Every frame of a glide is drawn, byte for byte, as the view drew it before
// its drawing was made cheaper: the references are its frames, made by the
// view as it drew each row and the fade with one plain painter. With
// QV_REMAKE_LYRICS_FRAMES set, the references are written afresh instead.
TEST(LyricsGlideTest, EveryFrameOfAGlideIsDrawnAsBefore)
{
    const Look looks[] = {
        {"clear", 1, {420, 260}, false, "clear", 1},
        {"bare-frosted-part-pixels", 0.83, {350.5, 213.25}, true, "frosted", 1},
        // Rows drawn scaled on screens of two and one and a half pixels a
        // point; the bare panel's rows are cut by its sides, and by its top
        // and bottom as they glide.
        {"clear-2x", 1, {300, 190}, false, "clear", 2},
        {"bare-1.5x", 0.9, {260.5, 170.75}, true, "clear", 1.5},
    };
    for (const Look& look : looks) {
        const std::vector<QImage> frames = glideFrames(look);
        ASSERT_FALSE(frames.front().isNull()) << look.name;
        const QImage sheet = asStored(stacked(frames));
        if (std::getenv("QV_REMAKE_LYRICS_FRAMES")) {
            QDir().mkpath(QFileInfo(referencePath(look)).path());
            ASSERT_TRUE(sheet.save(referencePath(look)));
            continue;
        }
        const QImage reference = QImage(referencePath(look)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(reference.size(), sheet.size()) << look.name;
        const int height = frames.front().height();
        for (size_t k = 0; k < frames.size(); ++k) {
            const int top = static_cast<int>(k) * height;
            const QImage drawn = sheet.copy(0, top, sheet.width(), height);
            const QImage before = reference.copy(0, top, sheet.width(), height);
            EXPECT_TRUE(drawn == before) << look.name << ", frame " << k << ": " << difference(drawn, before);
        }
    }
}

} // namespace
} // namespace qv::test
