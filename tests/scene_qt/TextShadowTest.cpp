#include "scene/qt/text/TextShadow.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/scene_qt/PictureChecks.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

QImage filledByQt(QImage picture, const QColor& color)
{
    QPainter tint(&picture);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(picture.rect(), color);
    return picture;
}

// The scene's shadow colours and others, opaque, faint and in colour, over
// pictures short enough for Qt to fill them whole and tall enough that it
// cuts them among its pool.
TEST(TextShadowTest, TintsTheShapeAsAFillOfQtsDoes)
{
    application();
    const QColor colors[] = {
        QColor::fromRgbF(0, 0, 0, 0.35f), QColor::fromRgbF(0, 0, 0, 0.6f), QColor(0, 0, 0),
        QColor(255, 255, 255, 128),       QColor(200, 90, 30, 77),         QColor(12, 250, 131, 254),
        QColor(0, 0, 0, 0),
    };
    const QSize sizes[] = {{596, 90}, {300, 160}, {1, 1}, {37, 211}};
    quint32 seed = 1;
    for (const QSize size : sizes) {
        QImage picture = noise(size, seed++);
        picture.setDevicePixelRatio(1.35);
        for (const QColor& color : colors) {
            const QImage qt = filledByQt(picture, color);
            const long before = waits();
            const QImage own = tintedShape(picture, color);
            EXPECT_EQ(waits(), before);
            EXPECT_EQ(own.devicePixelRatio(), qt.devicePixelRatio());
            EXPECT_TRUE(own == qt) << size.width() << "x" << size.height() << " in "
                                   << color.name(QColor::HexArgb).toStdString() << ", first difference "
                                   << firstDifference(own, qt);
        }
    }
}

} // namespace
} // namespace qv::test
