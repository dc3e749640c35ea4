// The still cut-out around a masker whose answer the test chooses: which
// subjects count, what the file holds, and when a picture is analysed again.
#include "app/wallpaper/DepthMasker.h"
#include "app/wallpaper/ForegroundMasker.h"
#include "core/store/Depth.h"
#include "core/sys/Files.h"
#include "scene/qt/pictures/PictureHelper.h"
#include "tests/app/DepthFolder.h"
#include "tests/app/QtEvents.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/TempDir.h"

#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <sys/stat.h>

namespace qv {
namespace {

// Marks the first `subjectPixels` pixels of the picture, row by row, as the
// subject, so that the mask's mean is known exactly; notes what it was shown.
class CountedMasker final : public ForegroundMasker {
public:
    explicit CountedMasker(int64_t subjectPixels = -1) : m_subjectPixels(subjectPixels) {}

    QImage mask(const QImage& picture) const override
    {
        ++m_calls;
        {
            const std::lock_guard lock(m_mutex);
            m_seen = picture;
        }
        if (m_subjectPixels == 0)
            return {};
        // By default a quarter of the picture.
        const int64_t count = m_subjectPixels < 0 ? int64_t{picture.width()} * picture.height() / 4 : m_subjectPixels;
        QImage mask(picture.size(), QImage::Format_Grayscale8);
        mask.fill(0);
        for (int64_t i = 0; i < count; ++i)
            mask.scanLine(static_cast<int>(i / picture.width()))[i % picture.width()] = 255;
        return mask;
    }

    [[nodiscard]] int calls() const { return m_calls; }
    [[nodiscard]] QImage seen() const
    {
        const std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    int64_t m_subjectPixels;
    mutable std::atomic<int> m_calls = 0;
    mutable std::mutex m_mutex;
    mutable QImage m_seen;
};

class DepthMaskerTest : public ::testing::Test {
protected:
    void SetUp() override { test::application(); }

    // A picture file: left half orange, right half blue.
    std::string picture(const std::string& name, QSize size, const char* format = nullptr,
                        QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) const
    {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(230, 120, 40));
        painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), QColor(40, 90, 200));
        painter.end();
        const std::string path = home / name;
        QImageWriter writer(QString::fromStdString(path), format);
        writer.setTransformation(turn);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        return path;
    }

    [[nodiscard]] std::string depthFile(const std::string& name) const { return joinPath(Depth::folder(home.path()), name); }
    [[nodiscard]] std::vector<std::string> depthFiles() const { return test::depthFiles(home.path()); }

    test::TempDir home;
};

TEST_F(DepthMaskerTest, ASubjectCoversMoreThanTwoPercentAndLessThanHalf)
{
    const std::string path = picture("wall.png", {100, 100});
    const struct {
        int64_t pixels;
        bool cut;
    } cases[] = {{0, false}, {1, false}, {200, false}, {201, true}, {4999, true}, {5000, false}, {10000, false}};
    for (const auto& c : cases) {
        const CountedMasker masker(c.pixels);
        EXPECT_EQ(DepthMasker(home.path(), masker).makeCutout(path).has_value(), c.cut) << c.pixels << " pixels";
    }
}

TEST_F(DepthMaskerTest, AverageAlphaIsTheMeanOfTheMask)
{
    QImage mask(4, 2, QImage::Format_Grayscale8);
    mask.fill(0);
    mask.scanLine(0)[0] = 255;
    mask.scanLine(1)[3] = 51;
    EXPECT_DOUBLE_EQ(DepthMasker::averageAlpha(mask), (1.0 + 0.2) / 8);
    EXPECT_EQ(DepthMasker::averageAlpha(QImage()), 0);
}

// The cut-out is the picture where the mask is set and clear elsewhere, an
// sRGB PNG of the picture's size under a fresh name, readable by its owner only.
TEST_F(DepthMaskerTest, TheCutoutFile)
{
    const std::string path = picture("wall.png", {40, 20});
    const CountedMasker masker(200); // the top quarter: rows 0 to 4
    const auto made = DepthMasker(home.path(), masker).makeCutout(path);
    ASSERT_TRUE(made);
    EXPECT_EQ(parentFolder(*made), Depth::folder(home.path()));
    EXPECT_TRUE(std::regex_match(lastPathComponent(*made), std::regex("cutout-[0-9A-F]{8}\\.png")))
        << lastPathComponent(*made);
    struct stat status {};
    ASSERT_EQ(::stat(made->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    QImageReader reader(QString::fromStdString(*made));
    EXPECT_EQ(reader.format(), "png");
    const QImage cutout = reader.read();
    ASSERT_EQ(cutout.size(), QSize(40, 20));
    EXPECT_TRUE(cutout.hasAlphaChannel());
    EXPECT_EQ(cutout.colorSpace(), QColorSpace(QColorSpace::SRgb));
    EXPECT_EQ(cutout.pixelColor(5, 2), QColor(230, 120, 40));
    EXPECT_EQ(cutout.pixelColor(35, 4), QColor(40, 90, 200));
    EXPECT_EQ(cutout.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(cutout.pixelColor(35, 19).alpha(), 0);

    // A second cut-out of the same picture never reuses the name.
    const auto again = DepthMasker(home.path(), masker).makeCutout(path);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *made);
    EXPECT_TRUE(pathExists(*made));
}

// Pictures are only ever made smaller, to at most 2560 pixels wide, before
// the masker sees them; the cut-out has the size the masker saw.
TEST_F(DepthMaskerTest, WidePicturesAreMadeNarrower)
{
    const struct {
        QSize picture;
        QSize cutout;
    } cases[] = {
        {{1000, 700}, {1000, 700}},
        {{2560, 100}, {2560, 100}},
        {{5120, 2880}, {2560, 1440}},
        {{2561, 100}, {2560, 100}},
        {{3000, 30}, {2560, 26}},
    };
    for (const auto& c : cases) {
        const std::string path = picture("wide.png", c.picture);
        const CountedMasker masker;
        const auto made = DepthMasker(home.path(), masker).makeCutout(path);
        ASSERT_TRUE(made) << c.picture.width();
        EXPECT_EQ(masker.seen().size(), c.cutout);
        EXPECT_EQ(QImageReader(QString::fromStdString(*made)).size(), c.cutout);
    }
}

// A camera's picture stored on its side, with the turn in its metadata, is
// analysed and cut out upright.
TEST_F(DepthMaskerTest, AnOrientedPhotoIsCutOutUpright)
{
    const std::string path = picture("turned.jpg", {60, 40}, "jpeg", QImageIOHandler::TransformationRotate90);
    const CountedMasker masker(40 * 60 / 4);
    const auto made = DepthMasker(home.path(), masker).makeCutout(path);
    ASSERT_TRUE(made);
    EXPECT_EQ(masker.seen().size(), QSize(40, 60));
    const QImage cutout(QString::fromStdString(*made));
    ASSERT_EQ(cutout.size(), QSize(40, 60));
    // Turned a quarter clockwise, the orange left half is on top.
    const QColor top = cutout.pixelColor(20, 5);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.blue(), 100);
}

TEST_F(DepthMaskerTest, NoCutoutWithoutAPicture)
{
    home.write("text.jpg", "not a picture");
    home.write("empty.png", "");
    const test::FifoWatch fifo(home / "pipe.jpg");
    const CountedMasker masker;
    for (const char* name : {"text.jpg", "empty.png", "missing.png", "pipe.jpg"})
        EXPECT_FALSE(DepthMasker(home.path(), masker).makeCutout(home / name)) << name;
    EXPECT_EQ(masker.calls(), 0);
    EXPECT_FALSE(fifo.opened()) << "a FIFO would hold the depth worker for good";
}

TEST_F(DepthMaskerTest, EachVersionOfAPictureIsAnalysedOnce)
{
    const std::string path = picture("wall.png", {100, 80});
    const CountedMasker masker;
    const DepthMasker depth(home.path(), masker);

    depth.prepare(path);
    depth.prepare(path);
    EXPECT_EQ(masker.calls(), 1);
    const auto first = Depth::cutout(home.path(), path);
    ASSERT_TRUE(first);
    EXPECT_EQ(Depth::read(home.path()).at(path), (Depth::Entry{Depth::stamp(path), first, std::nullopt}));

    // A new modification time: a new cut-out under a new name, the old one gone.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    depth.prepare(path);
    EXPECT_EQ(masker.calls(), 2);
    const auto second = Depth::cutout(home.path(), path);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(depthFiles(), std::vector{lastPathComponent(*second)});
}

// A picture without a usable subject is recorded without a cut-out and left
// alone until it changes.
TEST_F(DepthMaskerTest, NoSubjectIsRememberedToo)
{
    const std::string path = picture("plain.png", {100, 80});
    const CountedMasker masker(0);
    const DepthMasker depth(home.path(), masker);
    depth.prepare(path);
    depth.prepare(path);
    EXPECT_EQ(masker.calls(), 1);
    EXPECT_EQ(Depth::read(home.path()).at(path), (Depth::Entry{Depth::stamp(path), std::nullopt, std::nullopt}));
    EXPECT_FALSE(Depth::cutout(home.path(), path));
}

using DepthMaskerDeathTest = DepthMaskerTest;

// A decode that told nothing of the picture (here the application quitting,
// which ends the picture helpers) is no verdict on it: nothing is recorded,
// and the next preparation, with helpers running again, makes the cut-out.
// The quitting runs in a process of its own, since no helper starts after it.
TEST_F(DepthMaskerDeathTest, APictureNotDecodedForQuittingIsLeftForTheNextPreparation)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = picture("wall.png", {100, 80});
    const CountedMasker masker;
    EXPECT_EXIT(
        {
            PictureHelper::stopAll();
            DepthMasker(home.path(), masker).prepare(path);
            const bool recorded = Depth::read(home.path()).contains(path);
            std::filesystem::remove_all(home.path());
            std::exit(recorded ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");

    DepthMasker(home.path(), masker).prepare(path);
    EXPECT_EQ(masker.calls(), 1);
    EXPECT_TRUE(Depth::cutout(home.path(), path));
}

TEST_F(DepthMaskerTest, AMissingPictureIsRecordedWithStampZeroOnce)
{
    const std::string path = home / "missing.png";
    const CountedMasker masker;
    const DepthMasker depth(home.path(), masker);
    depth.prepare(path);
    EXPECT_EQ(Depth::read(home.path()).at(path), (Depth::Entry{0, std::nullopt, std::nullopt}));
    const auto index = fileStamp(joinPath(Depth::folder(home.path()), "index.json"));
    ASSERT_TRUE(index);
    depth.prepare(path);
    EXPECT_EQ(fileStamp(joinPath(Depth::folder(home.path()), "index.json")), index) << "the index was written again";
    EXPECT_EQ(masker.calls(), 0);
}

// Preparing any picture drops the entries of pictures that are gone, with
// their files, and keeps the others.
TEST_F(DepthMaskerTest, PreparingTidiesUpAfterDeletedPictures)
{
    const std::string kept = picture("kept.png", {100, 80});
    const std::string deleted = picture("deleted.png", {100, 80});
    const CountedMasker masker;
    const DepthMasker depth(home.path(), masker);
    depth.prepare(kept);
    depth.prepare(deleted);
    const auto deletedCutout = Depth::cutout(home.path(), deleted);
    ASSERT_TRUE(deletedCutout);
    ASSERT_EQ(::unlink(deleted.c_str()), 0);

    depth.prepare(picture("new.png", {100, 80}));
    const Depth::Index index = Depth::read(home.path());
    EXPECT_EQ(index.count(deleted), 0u);
    EXPECT_FALSE(pathExists(*deletedCutout));
    EXPECT_TRUE(Depth::cutout(home.path(), kept));
    EXPECT_TRUE(Depth::cutout(home.path(), home / "new.png"));
    EXPECT_EQ(depthFiles().size(), 2u);
}

} // namespace
} // namespace qv
