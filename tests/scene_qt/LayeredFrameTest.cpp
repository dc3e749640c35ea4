// A layered movie's frame as the player reads it, and the renderer chosen
// for the machine and the wallpaper.
#include "scene/qt/video/LayeredFrame.h"
#include "scene/qt/video/VideoFrameImages.h"
#include "scene/qt/window/GraphicsBackend.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// A picture W × H with a gradient, and its subject's opacity rising across it.
QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / (w - 1), y * 255 / (h - 1), 90));
    return image;
}

int opacityAt(int x, int w)
{
    return x * 255 / (w - 1);
}

// The frame as the writer packs it: the picture above, its matte below as grey.
QImage packed(const QImage& top)
{
    QImage frame(top.width(), 2 * top.height(), QImage::Format_RGB32);
    for (int y = 0; y < top.height(); ++y)
        for (int x = 0; x < top.width(); ++x) {
            frame.setPixelColor(x, y, top.pixelColor(x, y));
            const int a = opacityAt(x, top.width());
            frame.setPixelColor(x, top.height() + y, QColor(a, a, a));
        }
    return frame;
}

TEST(LayeredFrame, TheSubjectIsThePictureSeenThroughTheMatte)
{
    const QImage top = picture(64, 36);
    const QImage frame = packed(top);

    EXPECT_EQ(LayeredFrame::picture(frame), top);
    const QImage subject = LayeredFrame::subject(frame).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(subject.size(), top.size());
    for (int y : {0, 17, 35})
        for (int x : {0, 1, 31, 63}) {
            const QColor seen = subject.pixelColor(x, y);
            const int a = opacityAt(x, 64);
            EXPECT_EQ(seen.alpha(), a) << x << "," << y;
            if (a < 32)
                continue; // premultiplied: little colour survives a faint opacity
            EXPECT_NEAR(seen.red(), top.pixelColor(x, y).red(), 255 / a + 1) << x << "," << y;
            EXPECT_NEAR(seen.green(), top.pixelColor(x, y).green(), 255 / a + 1) << x << "," << y;
        }
}

TEST(LayeredFrame, AFrameOfOneRowHasNoPicture)
{
    QImage thin(8, 1, QImage::Format_RGB32);
    thin.fill(Qt::white);
    EXPECT_TRUE(LayeredFrame::picture(thin).isNull());
    EXPECT_TRUE(LayeredFrame::subject(thin).isNull());
    EXPECT_TRUE(LayeredFrame::subject(QImage()).isNull());
}

TEST(VideoFrameImages, APlainFrameIsThePictureALayeredOneIsSplit)
{
    const QImage top = picture(16, 8);
    const auto plain = VideoFrameImages::split(top, false);
    EXPECT_EQ(plain.picture, top);
    EXPECT_TRUE(plain.subject.isNull());

    const auto layered = VideoFrameImages::split(packed(top), true);
    EXPECT_EQ(layered.picture, top);
    EXPECT_EQ(layered.subject.size(), top.size());
    EXPECT_TRUE(VideoFrameImages::split(QImage(), true).picture.isNull());
}

TEST(GraphicsBackend, SoftwareWhereOpenGLRunsOnTheProcessor)
{
    struct Case {
        const char* renderer;
        GraphicsBackend backend;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", GraphicsBackend::software},
        {"softpipe", GraphicsBackend::software},
        {"Software Rasterizer", GraphicsBackend::software},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GraphicsBackend::opengl},
        // A GPU whose name holds LLVM's, as Mesa's AMD drivers give it.
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", GraphicsBackend::opengl},
        // Without OpenGL nothing but the software renderer draws.
        {"", GraphicsBackend::software},
        {nullptr, GraphicsBackend::software},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preferredBackend(c.renderer), c.backend) << (c.renderer ? c.renderer : "(none)");
}

} // namespace
} // namespace qv::test
