// The one picture decoder: what a picture's headers claim decides whether it
// is decoded at all, a picture that is taken is decoded at the size it is
// needed, and whatever a picture hides, its decode stays within the helper's
// bounds.
#include "scene/picture/JpegFrame.h"
#include "scene/picture/PictureReading.h"
#include "scene/qt/pictures/PictureDecoding.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace qv::test {
namespace {

std::string bytesOf(const QByteArray& bytes)
{
    return bytes.toStdString();
}

class PictureDecodingTest : public ::testing::Test {
protected:
    void SetUp() override { application(); }

    [[nodiscard]] QString file(const std::string& name, const QByteArray& bytes) const
    {
        folder.write(name, bytesOf(bytes));
        return QString::fromStdString(folder / name);
    }

    TempDir folder;
};

// Refused from the headers alone, before any pixel: the decode that follows
// gives nothing rather than setting aside the claimed size.
TEST_F(PictureDecodingTest, PicturesBeyondTheLimitsAreRefusedFromTheirHeaders)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* refusal;
    } cases[] = {
        {"bomb-20000.jpg", progressiveJpegClaiming({20000, 20000}),
         "is too large: 20000 × 20000 pixels, more than 250 megapixels"},
        {"bomb-46000.jpg", progressiveJpegClaiming({46000, 46000}),
         "is too large: 46000 × 46000 pixels, more than 250 megapixels"},
        {"wide.jpg", progressiveJpegClaiming({65000, 4000}),
         "is too large: 65000 × 4000 pixels, more than 250 megapixels"},
        // Within the pixel count, but every coefficient at full size is 1.2 GB.
        {"full-colour.jpg", progressiveJpegClaiming({14000, 14000}, false),
         "would need 1121 MB to decode, more than the 1024 MB allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder decoder(file(c.name, c.bytes));
        EXPECT_FALSE(decoder.check());
        EXPECT_TRUE(decoder.beyondLimits());
        EXPECT_EQ(decoder.refusal().toStdString(), c.refusal);
        EXPECT_TRUE(decoder.decodeWithin(320).isNull());
        EXPECT_EQ(decoder.refusal().toStdString(), c.refusal) << "the reason stays";
    }
}

TEST_F(PictureDecodingTest, UnreadableFilesAreRefusedWithoutBeingOpened)
{
    const std::string pipe = folder / "x.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* name;
        QString path;
        const char* refusal;
    } cases[] = {
        // Opening it would wait for a writer for good.
        {"a named pipe", QString::fromStdString(pipe), "is not a regular file"},
        {"a folder", QString::fromStdString(folder.path()), "is not a regular file"},
        {"a missing file", QString::fromStdString(folder / "gone.png"), "is missing"},
        {"words named as a picture", file("notes.jpg", "just some words"), "is not a picture that can be read"},
        {"an empty file", file("empty.png", ""), "is not a picture that can be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureDecoder decoder(c.path);
        EXPECT_FALSE(decoder.check());
        EXPECT_FALSE(decoder.beyondLimits());
        EXPECT_TRUE(decoder.refusal().startsWith(QString::fromUtf8(c.refusal))) << decoder.refusal().toStdString();
        EXPECT_TRUE(decoder.decodeWithin(320).isNull());
    }
}

// The peak resident memory of this process, in bytes.
int64_t ownPeak()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

rusage ofHelpers()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage;
}

double processorSeconds(const rusage& usage)
{
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Pictures whose headers hide what their decode costs: a JPEG frame header no
// header reader reaches, PNGs that Qt decodes whole, containers whose declared
// size is not what is decoded, an animation's canvas. Each is refused or comes
// back no larger than asked for; no decode of theirs holds more than the
// helper's bound, and none of their pixels at full size ever reach this
// process.
TEST_F(PictureDecodingTest, PicturesHidingTheirCostStayWithinTheBound)
{
    // What the helper's program takes before it decodes, on top of the bound.
    constexpr int64_t helperItself = int64_t(128) << 20;
    // Qt and the test's own pictures; any of these decoded whole is more.
    constexpr int64_t thisProcess = int64_t(400) << 20;
    for (const HostilePicture& picture : hostilePictures()) {
        SCOPED_TRACE(picture.name);
        const QString path = file(picture.name, picture.bytes);
        PictureDecoder decoder(path);
        const QImage thumbnail = decoder.decodeWithin(320);
        if (thumbnail.isNull()) {
            EXPECT_TRUE(decoder.beyondLimits()) << decoder.refusal().toStdString();
            // Refused for its cost, it is not tried again while it stays as it is.
            const double spent = processorSeconds(ofHelpers());
            PictureDecoder again(path);
            EXPECT_TRUE(again.decodeFilling({1920, 1080}).isNull());
            EXPECT_EQ(again.refusal(), decoder.refusal());
            EXPECT_EQ(processorSeconds(ofHelpers()), spent) << "no helper ran";
        } else {
            EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), 320);
        }
    }
    EXPECT_LT(int64_t(ofHelpers().ru_maxrss) * 1024, PictureLimits::maxDecodeBytes + helperItself);
    EXPECT_LT(ownPeak(), thisProcess);
}

// A picture refused for its cost is tried again once its file changes.
TEST_F(PictureDecodingTest, ARefusedPictureIsTriedAgainWhenItChanges)
{
    const QString path = file("wallpaper.jpg", progressiveJpegClaiming({20000, 20000}));
    PictureDecoder refused(path);
    EXPECT_TRUE(refused.decodeWithin(320).isNull());
    EXPECT_TRUE(refused.beyondLimits());
    folder.write("wallpaper.jpg", photoJpeg({640, 480}).toStdString());
    PictureDecoder changed(path);
    EXPECT_EQ(changed.decodeWithin(320).size(), QSize(320, 240)) << changed.refusal().toStdString();
}

// A 48-megapixel photo is more than Qt allows for one picture, 128 MB, when
// decoded whole: it is taken, and decoded only as large as it is shown.
TEST_F(PictureDecodingTest, ALargePhotoIsTakenAndDecodedAtTheSizeShown)
{
    const QString path = file("phone.jpg", photoJpeg({8000, 6000}));
    PictureDecoder thumbnail(path);
    ASSERT_TRUE(thumbnail.check()) << thumbnail.refusal().toStdString();
    EXPECT_EQ(thumbnail.size(), QSize(8000, 6000));
    EXPECT_EQ(thumbnail.decodeWithin(320).size(), QSize(320, 240));
    EXPECT_EQ(thumbnail.decodeWithin({2560, 10240}).size(), QSize(2560, 1920));

    const QImage filled = decodeFilling(path, {1920, 1080});
    EXPECT_EQ(filled.size(), QSize(1920, 1080));
    EXPECT_GT(filled.pixelColor(1900, 1060).red(), filled.pixelColor(20, 20).red()) << "the colours run across";
}

// A small picture is never blown up by the decoder, and a progressive JPEG
// within the limits or an SVG decodes as any other.
TEST_F(PictureDecodingTest, SmallPicturesDecodeAtTheirOwnSize)
{
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    QByteArray progressive;
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(small));
    // Text in an SVG needs fonts, which the helper has too.
    const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">)"
                           R"(<rect width="40" height="30" fill="green"/><text x="2" y="20">Hi</text></svg>)";
    for (const QString& path : {file("small.jpg", progressive), file("small.png", [&] {
             QByteArray png;
             QBuffer out(&png);
             out.open(QIODevice::WriteOnly);
             small.save(&out, "PNG");
             return png;
         }()), file("small.svg", svg)}) {
        SCOPED_TRACE(path.toStdString());
        PictureDecoder decoder(path);
        EXPECT_EQ(decoder.decodeWithin(320).size(), QSize(40, 30));
        PictureDecoder again(path);
        EXPECT_EQ(again.decodeWithin({400, 300}).size(), QSize(40, 30));
        // Filling an area, it is drawn larger: the area is what the scene shows.
        EXPECT_EQ(again.decodeFilling({400, 200}).size(), QSize(400, 200));
    }
}

TEST(PictureDecodeCost, FollowsWhatTheDecoderHolds)
{
    JpegFrame progressive{.width = 8000, .height = 6000, .progressive = true, .components = {{2, 2}, {1, 1}, {1, 1}}};
    progressive.firstScanComponents = 1;
    JpegFrame sequential = progressive;
    sequential.progressive = false;
    sequential.firstScanComponents = 3;
    JpegFrame componentsApart = sequential;
    componentsApart.firstScanComponents = 1;
    const QSize photo(8000, 6000);
    const QSize thumbnail(320, 240);
    const int64_t wanted = int64_t(320) * 240 * 4;
    const int64_t whole = int64_t(8000) * 6000 * 4;
    const int64_t coefficients = (int64_t(1000) * 750 + 2 * int64_t(500) * 375) * 128;
    const struct {
        const char* name;
        QSize target;
        bool scales;
        std::optional<JpegFrame> jpeg;
        int64_t bytes;
    } cases[] = {
        {"a sequential JPEG scales as it decodes", thumbnail, true, sequential, 5 * wanted},
        {"a progressive one holds its coefficients", thumbnail, true, progressive, 5 * wanted + coefficients},
        {"so does a sequential one of several scans", thumbnail, true, componentsApart, 5 * wanted + coefficients},
        {"a format that cannot scale decodes whole", thumbnail, false, std::nullopt, whole + wanted},
        {"a whole decode is the picture once", photo, false, std::nullopt, whole},
        {"a scaling decoder at full size", photo, true, std::nullopt, 2 * whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeBytes(photo, c.target, 4, c.scales, c.jpeg), c.bytes);
    }
}

TEST(JpegFrameTest, ReadsTheFrameAndFirstScanHeaders)
{
    application();
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const auto frameOf = [](const QByteArray& bytes) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        return readJpegFrame(buffer);
    };

    const auto claimed = frameOf(progressiveJpegClaiming({20000, 15000}));
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->width, 20000);
    EXPECT_EQ(claimed->height, 15000);
    EXPECT_TRUE(claimed->progressive);
    EXPECT_TRUE(claimed->buffersWholeImage());
    ASSERT_EQ(claimed->components.size(), 3u);
    EXPECT_EQ(claimed->components[0].horizontal, 2);
    // Y at 2500 × 1875 blocks padded to whole 2 × 2 units, Cb and Cr at
    // 1250 × 938, 128 bytes a block
    EXPECT_EQ(claimed->coefficientBytes(), (int64_t(2500) * 1876 + 2 * int64_t(1250) * 938) * 128);

    const auto photo = frameOf(photoJpeg({64, 48}));
    ASSERT_TRUE(photo);
    EXPECT_FALSE(photo->progressive);
    EXPECT_EQ(photo->firstScanComponents, 3);
    EXPECT_FALSE(photo->buffersWholeImage());

    // Markers before the frame header are stepped over, however long.
    QByteArray padded = photoJpeg({64, 48});
    const QByteArray comment = QByteArray("\xFF\xFE\xFF\xF0", 4) + QByteArray(0xFFF0 - 2, 'x');
    padded.insert(2, comment);
    const auto afterComment = frameOf(padded);
    ASSERT_TRUE(afterComment);
    EXPECT_EQ(afterComment->width, 64);

    for (const QByteArray& broken :
         {QByteArray("not a picture"), QByteArray("\xFF\xD8\xFF\xC0\x00", 5), QByteArray()}) {
        EXPECT_FALSE(frameOf(broken)) << broken.toHex().toStdString();
    }
}

} // namespace
} // namespace qv::test
