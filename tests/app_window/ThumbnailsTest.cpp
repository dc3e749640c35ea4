// The background picker's thumbnails: decoded off the main thread within 320
// pixels, upright, kept for the life of the process by path; a failure is
// not kept, so the next load tries again.
#include "app/wallpaper/Thumbnails.h"
#include "tests/app_window/SampleCatalog.h"
#include "tests/app_window/WindowTestApp.h"
#include "tests/support/DiscClip.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

bool loadOver(const QString& path)
{
    QSignalSpy spy(&Thumbnails::shared(), &Thumbnails::finished);
    Thumbnails::shared().load(path);
    return runUntil([&] {
        return std::any_of(spy.begin(), spy.end(), [&](const QList<QVariant>& args) { return args[0] == path; });
    });
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(Thumbnails, PicturesShrinkToFitAndKeepTheirShape)
{
    windowTestApplication();
    struct Case {
        const char* file;
        QSize expected;
    };
    for (const Case& c : {Case{"astronaut.png", QSize(320, 320)}, Case{"hubble_deep_field.jpg", QSize(320, 279)},
                          Case{"coins.png", QSize(320, 253)}}) {
        const QString path = QString::fromLatin1(samplePhotos) + u'/' + QString::fromLatin1(c.file);
        ASSERT_TRUE(loadOver(path)) << c.file;
        const std::optional<QImage> thumbnail = Thumbnails::shared().cached(path);
        ASSERT_TRUE(thumbnail) << c.file;
        EXPECT_LE(std::abs(thumbnail->width() - c.expected.width()), 1) << c.file;
        EXPECT_LE(std::abs(thumbnail->height() - c.expected.height()), 1) << c.file;
    }
}

TEST(Thumbnails, AFailureIsTriedAgainAndASuccessIsKept)
{
    windowTestApplication();
    TempDir home;
    const QString path = QString::fromStdString(home / "wallpaper-1.png");
    write(path, "not yet a picture");
    ASSERT_TRUE(loadOver(path));
    EXPECT_FALSE(Thumbnails::shared().cached(path));

    write(path, png(QSize(40, 20), Qt::red));
    ASSERT_TRUE(loadOver(path));
    ASSERT_TRUE(Thumbnails::shared().cached(path));
    EXPECT_EQ(Thumbnails::shared().cached(path)->size(), QSize(40, 20));

    write(path, png(QSize(10, 30), Qt::blue));
    Thumbnails::shared().load(path);
    EXPECT_EQ(Thumbnails::shared().cached(path)->size(), QSize(40, 20)) << "a path keeps its first thumbnail";
    EXPECT_EQ(Thumbnails::shared().cached(path)->pixelColor(0, 0), QColor(Qt::red));
}

// A video's thumbnail is the frame one second in, or its last frame when it
// is shorter; a file that is no video gives none.
TEST(Thumbnails, AVideoShowsItsFrameOneSecondIn)
{
    windowTestApplication();
    TempDir home;
    // The disc moves from a quarter to three quarters of the width.
    const auto discX = [](const QImage& frame) {
        for (int x = 0; x < frame.width(); ++x) {
            const QColor c = frame.pixelColor(x, frame.height() / 2);
            const uint8_t rgb[3] = {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
            if (looksLikeDisc(rgb))
                return x;
        }
        return -1;
    };
    struct Case {
        const char* name;
        int frames;
        int shownIndex;
    };
    for (const Case& c : {Case{"two seconds", 24, 12}, Case{"shorter than a second", 6, 5}}) {
        SCOPED_TRACE(c.name);
        DiscClip clip;
        clip.frames = c.frames;
        const QString path = QString::fromStdString(home / (std::string("clip-") + std::to_string(c.frames) + ".MOV"));
        clip.write(path.toStdString());
        ASSERT_TRUE(loadOver(path));
        const std::optional<QImage> thumbnail = Thumbnails::shared().cached(path);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), QSize(clip.width, clip.height));
        const int left = static_cast<int>(clip.centreX(c.shownIndex) - clip.radius());
        EXPECT_NEAR(discX(*thumbnail), left, 2);
    }

    const QString notVideo = QString::fromStdString(home / "notes.mp4");
    write(notVideo, "no video in here");
    ASSERT_TRUE(loadOver(notVideo));
    EXPECT_FALSE(Thumbnails::shared().cached(notVideo));
}

TEST(Thumbnails, APhotoTakenSidewaysIsTurnedUpright)
{
    windowTestApplication();
    TempDir home;
    const QString path = QString::fromStdString(home / "portrait.jpg");
    QImage landscape(400, 200, QImage::Format_RGB32);
    landscape.fill(Qt::green);
    QImageWriter writer(path, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(landscape)) << writer.errorString().toStdString();

    ASSERT_TRUE(loadOver(path));
    ASSERT_TRUE(Thumbnails::shared().cached(path));
    EXPECT_EQ(Thumbnails::shared().cached(path)->size(), QSize(160, 320));
}

} // namespace
} // namespace qv::test
