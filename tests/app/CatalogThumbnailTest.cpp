#include "app/wallpaper/CatalogStore.h"
#include "core/store/AtomicWrite.h"
#include "tests/app/CatalogFixture.h"
#include "tests/app/QtEvents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QBuffer>
#include <QImageReader>

#include <unistd.h>

namespace qv {
namespace {

// A JPEG stored sideways: its pixels are `stored`, and an Exif orientation
// tag (6) says to turn it a quarter to the right before showing.
void writeSideways(const std::string& path, QSize stored)
{
    QImage image(stored, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG"));
    // APP1: "Exif", a big-endian TIFF header and one entry, Orientation = 6.
    static const char exif[] = "\xFF\xE1\x00\x22"
                               "Exif\x00\x00"
                               "MM\x00\x2A\x00\x00\x00\x08"
                               "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                               "\x00\x00\x00\x00";
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8\xFF\xE0"));
    const int app0End = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    jpeg.insert(app0End, QByteArray(exif, sizeof exif - 1));
    writeFileAtomically(path, jpeg.toStdString());
    QImageReader check(QString::fromStdString(path));
    ASSERT_EQ(check.transformation(), QImageIOHandler::TransformationRotate90);
}

void writePicture(const std::string& path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
}

// The catalogue's thumbnail of the file, once its load off the main thread
// is over; nothing when it failed.
std::optional<QImage> thumbnail(const std::string& file)
{
    Thumbnails& thumbnails = CatalogStore::thumbnails();
    const QString path = QString::fromStdString(file);
    if (const auto kept = thumbnails.cached(path))
        return kept;
    bool over = false;
    const QMetaObject::Connection told =
        QObject::connect(&thumbnails, &Thumbnails::finished, [&](const QString& done) { over = over || done == path; });
    thumbnails.load(path);
    EXPECT_TRUE(test::runUntil([&] { return over; }));
    QObject::disconnect(told);
    return thumbnails.cached(path);
}

TEST(CatalogThumbnail, AtMost240PixelsUprightAndNeverLarger)
{
    (void)test::application();
    test::TempDir folder;
    const struct {
        const char* name;
        QSize stored;
        bool sideways;
        QSize expected;
    } cases[] = {
        {"wide", {1000, 500}, false, {240, 120}},
        {"tall", {300, 1200}, false, {60, 240}},
        {"small stays its size", {100, 50}, false, {100, 50}},
        {"sideways is turned upright", {400, 200}, true, {120, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / (std::string(c.name) + (c.sideways ? ".jpg" : ".png"));
        if (c.sideways)
            writeSideways(path, c.stored);
        else
            writePicture(path, c.stored);
        const auto shown = thumbnail(path);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(std::pair(shown->width(), shown->height()), std::pair(c.expected.width(), c.expected.height()));
    }
}

TEST(CatalogThumbnail, KeptForThePathButAFailureIsTriedAgain)
{
    (void)test::application();
    test::TempDir folder;
    const std::string path = folder / "later.png";
    EXPECT_EQ(thumbnail(path), std::nullopt); // missing
    folder.write("later.png", "not a picture");
    EXPECT_EQ(thumbnail(path), std::nullopt);
    writePicture(path, {20, 10});
    const auto first = thumbnail(path);
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(::unlink(path.c_str()), 0);
    const auto again = thumbnail(path);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(std::pair(again->width(), again->height()), std::pair(20, 10));
}

} // namespace
} // namespace qv
