#include "scene/qt/pixels/ImageOnThisThread.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/scene_qt/PictureChecks.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qv::test {
namespace {

// A picture drawn as the lyrics draw a row: at `ratio` pixels a point, its
// picture made at that ratio and drawn from (x, y) scaled by `scale`.
struct Draw {
    std::string name;
    QSize device;
    QSize picture;
    qreal ratio = 1;
    qreal scale = 1;
    QPointF at;
    qreal opacity = 1;
};

QImage drawn(const Draw& draw, const QImage& picture, const std::function<void(QPainter&, const QRectF&)>& how)
{
    QImage device(draw.device, QImage::Format_ARGB32_Premultiplied);
    device.fill(QColor(30, 40, 50, 200));
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(draw.ratio, draw.ratio);
    painter.translate(draw.at);
    painter.scale(draw.scale, draw.scale);
    painter.setOpacity(draw.opacity);
    how(painter, QRectF(QPointF(-7.5, -3.25), QSizeF(picture.size()) / draw.ratio));
    return device;
}

void expectAsOneDraw(const Draw& draw, quint32 seed)
{
    const QImage picture = noise(draw.picture, seed);
    const QImage whole = drawn(draw, picture, [&](QPainter& p, const QRectF& r) { p.drawImage(r, picture); });
    const QImage pieces = drawn(draw, picture, [&](QPainter& p, const QRectF& r) {
        const QTransform before = p.transform();
        drawImageOnThisThread(p, r, picture);
        EXPECT_EQ(p.transform(), before) << draw.name;
        EXPECT_FALSE(p.hasClipping()) << draw.name;
    });
    EXPECT_TRUE(whole == pieces) << draw.name << ", first difference " << firstDifference(pieces, whole);
}

// Pictures tall enough that Qt cuts their spans among its pool, drawn as the
// lyrics' rows are: each comes out as one drawImage() makes it.
TEST(ImageOnThisThreadTest, DrawsAPictureAsOneDrawImageDoes)
{
    application();
    const Draw draws[] = {
        {"scaled down, inside", {420, 300}, {400, 260}, 1, 0.94, {20.3, 12.7}},
        {"faint", {420, 300}, {400, 260}, 1, 0.9731, {20.3, 12.7}, 0.37},
        {"two pixels a point, whole-pixel edges", {640, 520}, {560, 480}, 2, 1, {24, 10}},
        {"two pixels a point, a step of the glide", {640, 520}, {560, 480}, 2, 0.9612, {24, 10.25}},
        {"one and a half pixels a point", {500, 420}, {420, 390}, 1.5, 0.9833, {11.1, 7.7}},
        {"cut by both sides", {300, 360}, {420, 300}, 1, 0.97, {-3.4, 20.2}},
        {"cut by the top", {400, 200}, {380, 300}, 1, 0.95, {15.5, -120.6}},
        {"cut by the bottom", {400, 200}, {380, 300}, 1, 0.95, {15.5, 60.6}},
        {"cut on every side", {200, 150}, {400, 400}, 1.25, 0.99, {-20, -50}},
        {"grown", {500, 500}, {300, 300}, 1, 1.37, {10.5, 10.5}},
        {"whole-pixel left edge", {420, 420}, {380, 380}, 1, 1.0, {7.5, 3.9}},
        {"narrow and tall", {120, 600}, {40, 560}, 1, 0.931, {20.2, 4.1}},
    };
    quint32 seed = 1;
    for (const Draw& draw : draws)
        expectAsOneDraw(draw, seed++);
}

// Sizes, scales and places at random (the same ones every run): the spans'
// batches and segments end anywhere on a line, and the last batch may hold a
// single span.
TEST(ImageOnThisThreadTest, DrawsAsOneDrawImageWhereverThePiecesEnd)
{
    application();
    QRandomGenerator random(37);
    const auto between = [&](double low, double high) { return low + random.bounded(high - low); };
    for (int k = 0; k < 300; ++k) {
        const qreal ratio = std::array{1.0, 1.25, 1.5, 2.0}[random.bounded(4)];
        const bool wholePixels = random.bounded(4) == 0;
        Draw draw{"random " + std::to_string(k),
                  {static_cast<int>(between(60, 400)), static_cast<int>(between(40, 300))},
                  {static_cast<int>(between(3, 450)), static_cast<int>(between(3, 260))},
                  ratio,
                  wholePixels ? 1.0 : between(0.8, 1.1),
                  {between(-30, 40), between(-60, 200)},
                  between(0.05, 1)};
        if (wholePixels)
            draw.at = QPointF(std::round(draw.at.x()) + 7.5, std::round(draw.at.y()) + 3.25);
        expectAsOneDraw(draw, static_cast<quint32>(k));
    }
}

// A clip already set, or a turned picture, is drawn by Qt whole, as before.
TEST(ImageOnThisThreadTest, KeepsAClipAndTurnedPictures)
{
    application();
    const QImage picture = noise({300, 200}, 5);
    const auto clipped = [&](QPainter& p) { p.setClipRect(QRectF(10.5, 20, 150, 90)); };
    const auto turned = [&](QPainter& p) { p.rotate(7); };
    for (const auto& set : {std::function<void(QPainter&)>(clipped), std::function<void(QPainter&)>(turned)}) {
        const Draw draw{"", {360, 300}, picture.size(), 1, 0.95, {30.25, 20.5}};
        const QImage whole = drawn(draw, picture, [&](QPainter& p, const QRectF& r) {
            set(p);
            p.drawImage(r, picture);
        });
        const QImage pieces = drawn(draw, picture, [&](QPainter& p, const QRectF& r) {
            set(p);
            drawImageOnThisThread(p, r, picture);
        });
        EXPECT_TRUE(whole == pieces) << firstDifference(pieces, whole);
    }
}

} // namespace
} // namespace qv::test
