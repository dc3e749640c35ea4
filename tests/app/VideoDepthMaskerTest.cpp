// The layered movie of a generated clip, made around maskers whose answer the
// test knows: what the movie and the matte hold, the progress reported, when
// a video is worked on again, and what every failure leaves behind.
#include "app/wallpaper/ForegroundMasker.h"
#include "app/wallpaper/VideoDepthMasker.h"
#include "core/store/Depth.h"
#include "core/sys/Files.h"
#include "media/LayeredFrame.h"
#include "media/VideoReader.h"
#include "media/VideoWriter.h"
#include "tests/app/DepthFolder.h"
#include "tests/app/DiscMaskers.h"
#include "tests/app/QtEvents.h"
#include "tests/support/DiscClip.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/TempDir.h"

#include <QColorSpace>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qv {
namespace {

using test::DiscMasker;
using test::FollowingMasker;

// The same value all over: a subject that covers everything or nothing.
class EvenMasker final : public ForegroundMasker {
public:
    explicit EvenMasker(int value) : m_value(value) {}
    QImage mask(const QImage& picture) const override
    {
        if (m_value < 0)
            return {};
        QImage mask(picture.size(), QImage::Format_Grayscale8);
        mask.fill(m_value);
        return mask;
    }

private:
    int m_value;
};

// Every value reported, in order, from whatever thread.
struct ProgressLog {
    std::mutex mutex;
    std::vector<double> values;

    [[nodiscard]] VideoDepthMasker::Progress callback()
    {
        return [this](double value) {
            const std::lock_guard lock(mutex);
            values.push_back(value);
        };
    }
};

std::vector<RgbaFrame> readAll(const std::string& path)
{
    VideoReader reader(path);
    std::vector<RgbaFrame> frames;
    while (auto frame = reader.next())
        frames.push_back(std::move(*frame));
    return frames;
}

class VideoDepthMaskerTest : public ::testing::Test {
protected:
    void SetUp() override { test::application(); }

    std::string clip(const test::DiscClip& clip = {}, const std::string& name = "disc.mp4") const
    {
        const std::string path = home / name;
        clip.write(path);
        return path;
    }

    [[nodiscard]] std::vector<std::string> depthFiles() const { return test::depthFiles(home.path()); }

    test::TempDir home;
    DiscMasker discs;
};

// The movie is the clip upright above its mask; rebuilt through the packing,
// every frame's cut-out is the disc where the clip drew it.
TEST_F(VideoDepthMaskerTest, TheLayeredMovieCarriesEachFramesMaskBelowIt)
{
    const test::DiscClip disc;
    ProgressLog progress;
    const auto made = VideoDepthMasker(home.path(), discs, 3).make(clip(disc), progress.callback());
    ASSERT_TRUE(made);
    EXPECT_EQ(parentFolder(made->video), Depth::folder(home.path()));
    // One stem for both files.
    const std::string name = lastPathComponent(made->video);
    std::smatch stem;
    ASSERT_TRUE(std::regex_match(name, stem, std::regex("layered-([0-9A-F]{8})\\.mp4"))) << name;
    EXPECT_EQ(lastPathComponent(made->matte), "matte-" + stem[1].str() + ".png");

    const auto frames = readAll(made->video);
    ASSERT_EQ(frames.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const RgbaFrame& frame = frames[static_cast<size_t>(i)];
        ASSERT_EQ((FrameSize{frame.width, frame.height}), (FrameSize{64, 72}));
        EXPECT_NEAR(frame.time, i / 12.0, 1e-4) << i;
        const RgbaFrame cutout = LayeredFrame::unpack(frame);
        double error = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x) {
                const double wanted = disc.inDisc(i, x + 0.5, y + 0.5) ? 1 : 0;
                error += std::abs(cutout.at(x, y)[3] / 255.0 - wanted);
            }
        // Off only along the disc's edge, where the lossy picture blurs it.
        EXPECT_LT(error / (64 * 36), 0.04) << "frame " << i;
        EXPECT_GT(cutout.at(static_cast<int>(disc.centreX(i)), 18)[3], 230) << i;
        EXPECT_TRUE(test::looksLikeDisc(cutout.at(static_cast<int>(disc.centreX(i)), 18))) << i;
        EXPECT_LT(cutout.at(2, 2)[3], 10) << i;
    }

    // Progress after frames 5 and 10 of 12, then the complete movie.
    EXPECT_EQ(progress.values, (std::vector<double>{5 / 12.0, 10 / 12.0, 1.0}));
}

// Frames 0, 4 and 8 are sampled: the matte's middle row sees the disc at
// each of their places, its top and bottom never.
TEST_F(VideoDepthMaskerTest, TheMatteShowsWhereTheSubjectWent)
{
    const test::DiscClip disc;
    const auto made = VideoDepthMasker(home.path(), discs).make(clip(disc), {});
    ASSERT_TRUE(made);
    QImageReader reader(QString::fromStdString(made->matte));
    EXPECT_EQ(reader.format(), "png");
    const QImage matte = reader.read();
    ASSERT_EQ(matte.size(), QSize(96, 54));
    EXPECT_EQ(matte.colorSpace(), QColorSpace(QColorSpace::SRgb));
    const auto alpha = [&](double x, double y) { return matte.pixelColor(int(x * 96 / 64), int(y * 54 / 36)).alpha(); };
    for (const int frame : {0, 4, 8}) {
        // A third of the samples at its own centre, or more where two overlap.
        EXPECT_GE(alpha(disc.centreX(frame), disc.centreY()), 80) << frame;
        EXPECT_LE(alpha(disc.centreX(frame), disc.centreY()), 175) << frame;
    }
    // Frame 11 ends at the right, but is not sampled.
    EXPECT_LT(alpha(disc.centreX(11) + disc.radius() * 0.8, disc.centreY()), 10);
    for (const double x : {1.0, 32.0, 63.0}) {
        EXPECT_EQ(alpha(x, 1), 0) << x;
        EXPECT_EQ(alpha(x, 35), 0) << x;
    }
    // White, its alpha the coverage.
    const QColor middle = matte.pixelColor(int(disc.centreX(0) * 1.5), 27);
    EXPECT_EQ(middle.red(), 255);
    EXPECT_EQ(middle.green(), 255);
}

// Stored on its side with a quarter turn in its display matrix, the clip
// becomes an upright movie and matte.
TEST_F(VideoDepthMaskerTest, ATurnedVideoIsLayeredUpright)
{
    test::DiscClip disc;
    disc.orientation = {1};
    const auto made = VideoDepthMasker(home.path(), discs).make(clip(disc), {});
    ASSERT_TRUE(made);
    VideoReader reader(made->video);
    EXPECT_EQ(reader.orientation().quarterTurns, 0);
    EXPECT_EQ(reader.uprightSize(), (FrameSize{64, 72}));
    const auto first = reader.next();
    ASSERT_TRUE(first);
    const RgbaFrame cutout = LayeredFrame::unpack(*first);
    EXPECT_GT(cutout.at(static_cast<int>(disc.centreX(0)), 18)[3], 230);
    EXPECT_LT(cutout.at(static_cast<int>(disc.centreX(11)), 18)[3], 10);
    EXPECT_EQ(QImageReader(QString::fromStdString(made->matte)).size(), QSize(96, 54));
}

TEST_F(VideoDepthMaskerTest, PictureSizesAreCappedInWidthAndEven)
{
    const struct {
        FrameSize upright;
        FrameSize picture;
    } cases[] = {
        {{3840, 2160}, {2560, 1440}}, {{1080, 1920}, {1080, 1920}}, {{1279, 721}, {1278, 720}},
        {{5120, 2880}, {2560, 1440}}, {{2560, 1441}, {2560, 1440}}, {{2561, 3}, {2560, 2}},
        {{64, 36}, {64, 36}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoDepthMasker::pictureSize(c.upright), c.picture) << c.upright.width << "x" << c.upright.height;
}

TEST_F(VideoDepthMaskerTest, ASubjectCoversMoreThanOnePercentAndLessThanSixtyOnAverage)
{
    const struct {
        double coverage;
        bool subject;
    } cases[] = {{0, false}, {0.01, false}, {0.0101, true}, {0.3, true}, {0.5999, true}, {0.6, false}, {1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(VideoDepthMasker::isSubject(c.coverage), c.subject) << c.coverage;
}

// The matte's rows follow the picture's proportions; each row takes the grid
// row its top falls in, and each value is the cell's, clamped and truncated.
TEST_F(VideoDepthMaskerTest, TheMatteFile)
{
    // Column 50 holds its grid row's number in hundredths, so that each
    // output row tells which grid row it took.
    std::vector<double> cells(96 * 96, 0.0);
    for (int q = 0; q < 96; ++q)
        cells[static_cast<size_t>(q * 96 + 50)] = q / 100.0;
    cells[0] = 1.7;
    cells[1] = -0.2;
    cells[2] = 0.999;
    const struct {
        FrameSize aspect;
        int rows;
        std::vector<std::pair<int, int>> rowToGrid;
    } cases[] = {
        {{3840, 2160}, 54, {{1, 1}, {2, 3}, {53, 94}}},
        {{1080, 1920}, 171, {{1, 0}, {2, 1}, {169, 94}, {170, 95}}},
        {{64, 64}, 96, {{1, 1}, {95, 95}}},
        {{100, 1}, 1, {}},
        {{1000, 5}, 1, {}},
    };
    for (const auto& c : cases) {
        const std::string path = home / "matte.png";
        ASSERT_TRUE(VideoDepthMasker::writeMatte(cells, 96, c.aspect, path)) << c.rows;
        const QImage matte(QString::fromStdString(path));
        ASSERT_EQ(matte.size(), QSize(96, c.rows));
        EXPECT_EQ(matte.pixelColor(0, 0).alpha(), 255) << c.rows;
        EXPECT_EQ(matte.pixelColor(1, 0).alpha(), 0) << c.rows;
        EXPECT_EQ(matte.pixelColor(2, 0).alpha(), 254) << c.rows;
        for (const auto& [row, grid] : c.rowToGrid)
            EXPECT_EQ(matte.pixelColor(50, row).alpha(), static_cast<int>(grid / 100.0 * 255)) << c.rows << ": " << row;
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(VideoDepthMasker::writeMatte(cells, 96, {64, 36}, home / "no/such/folder/matte.png"));
    EXPECT_FALSE(VideoDepthMasker::writeMatte(std::vector<double>(10), 96, {64, 36}, home / "short.png"));
}

TEST_F(VideoDepthMaskerTest, EachVersionOfAVideoIsWorkedOnOnce)
{
    const std::string path = clip();
    const VideoDepthMasker depth(home.path(), discs);
    ProgressLog progress;
    depth.prepare(path, progress.callback());
    const int calls = discs.calls();
    EXPECT_EQ(calls, 12);
    const Depth::Entry entry = Depth::read(home.path()).at(path);
    EXPECT_EQ(entry.sourceStamp, Depth::stamp(path));
    ASSERT_TRUE(entry.cutout && entry.video);
    EXPECT_EQ(Depth::layeredVideo(home.path(), path), entry.video);
    EXPECT_EQ(Depth::cutout(home.path(), path), entry.cutout);

    const size_t reported = progress.values.size();
    depth.prepare(path, progress.callback());
    EXPECT_EQ(discs.calls(), calls);
    EXPECT_EQ(progress.values.size(), reported) << "an unchanged video reports nothing";

    // A new modification time: new files under a new name, the old ones gone.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    depth.prepare(path, {});
    const Depth::Entry renewed = Depth::read(home.path()).at(path);
    ASSERT_TRUE(renewed.cutout && renewed.video);
    EXPECT_NE(renewed.video, entry.video);
    EXPECT_EQ(depthFiles(), (std::vector{lastPathComponent(*renewed.video), lastPathComponent(*renewed.cutout)}));
}

// Whatever goes wrong, no file stays behind, the stamp is recorded without
// files, and the video is not tried again until it changes.
TEST_F(VideoDepthMaskerTest, FailuresLeaveNoFilesAndAreRemembered)
{
    home.write("notes.mp4", "not a video at all");
    const test::FifoWatch fifo(home / "pipe.mp4");
    const std::string video = clip();
    const EvenMasker everything(255);
    const EvenMasker nothing(0);
    const EvenMasker noAnswer(-1);
    const struct {
        const char* what;
        std::string path;
        const ForegroundMasker& masker;
        bool movieCompleted;
    } cases[] = {
        {"not a video", home / "notes.mp4", discs, false},
        {"a missing file", home / "missing.mp4", discs, false},
        {"a FIFO, never opened", fifo.path(), discs, false},
        {"a subject covering everything", video, everything, true},
        {"a subject covering nothing", video, nothing, true},
        {"no subject found", video, noAnswer, true},
    };
    for (const auto& c : cases) {
        Depth::write(home.path(), {});
        ProgressLog progress;
        const VideoDepthMasker depth(home.path(), c.masker);
        depth.prepare(c.path, progress.callback());
        EXPECT_EQ(depthFiles(), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(Depth::read(home.path()).at(c.path), (Depth::Entry{Depth::stamp(c.path), std::nullopt, std::nullopt}))
            << c.what;
        // The movie was complete before it was judged; then 1.0 was reported.
        EXPECT_EQ(!progress.values.empty() && progress.values.back() == 1.0, c.movieCompleted) << c.what;
        const size_t reported = progress.values.size();
        depth.prepare(c.path, progress.callback());
        EXPECT_EQ(progress.values.size(), reported) << c.what;
    }
    EXPECT_FALSE(fifo.opened());
}

// The disc clip, but from frame `cutAt` on the picture's colours are turned
// over, as at a cut to another scene.
std::string clipWithACut(const std::string& path, int cutAt)
{
    const test::DiscClip disc;
    VideoWriter writer(path, {.width = disc.width, .height = disc.height, .frameRate = disc.frameRate});
    for (int index = 0; index < disc.frames; ++index) {
        RgbaFrame frame = disc.picture(index);
        if (index >= cutAt)
            for (size_t i = 0; i < frame.pixels.size(); ++i)
                if (i % 4 != 3)
                    frame.pixels[i] = static_cast<uint8_t>(255 - frame.pixels[i]);
        writer.write(frame);
    }
    writer.finish();
    return path;
}

// Only the first frame, and a frame after a cut or where the subject
// followed was lost, is analysed afresh; every other frame follows the one
// before.
TEST_F(VideoDepthMaskerTest, EachFrameFollowsTheSubjectOfTheFrameBefore)
{
    const struct {
        const char* what;
        std::string path;
        int loseAt;
        std::string calls;
    } cases[] = {
        {"a steady clip", clip(), -1, "mfffffffffff"},
        {"a cut at frame 6", clipWithACut(home / "cut.mp4", 6), -1, "mfffffmfffff"},
        {"the subject lost at frame 4", clip(), 3, "mffffmfffffff"},
    };
    for (const auto& c : cases) {
        const FollowingMasker masker(c.loseAt);
        const auto made = VideoDepthMasker(home.path(), masker, 2).make(c.path, {});
        EXPECT_TRUE(made) << c.what;
        EXPECT_EQ(masker.calls(), c.calls) << c.what;
    }
}

// 40 frames at 12 a second. Without a subject only the first three frames,
// and then frames 14, 26 and 38, are analysed, and nothing is made; a disc
// coming in at frame 17 is found at frame 26 and followed from there, and the
// movie cuts it out from there on.
TEST_F(VideoDepthMaskerTest, AVideoWithoutASubjectIsLookedAtAfreshOnceASecond)
{
    test::DiscClip nobody;
    nobody.frames = 40;
    nobody.enters = nobody.frames;
    const FollowingMasker empty;
    EXPECT_FALSE(VideoDepthMasker(home.path(), empty, 2).make(clip(nobody, "nobody.mp4"), {}));
    EXPECT_EQ(empty.calls(), "mmmmmm");
    EXPECT_EQ(depthFiles(), std::vector<std::string>{});

    test::DiscClip walksIn = nobody;
    walksIn.enters = 17;
    const FollowingMasker masker;
    const auto made = VideoDepthMasker(home.path(), masker, 2).make(clip(walksIn, "walks-in.mp4"), {});
    ASSERT_TRUE(made);
    EXPECT_EQ(masker.calls(), "mmmmm" + std::string(13, 'f'));
    const auto frames = readAll(made->video);
    ASSERT_EQ(frames.size(), 40u);
    for (const int i : {16, 17, 25, 26, 30, 39}) {
        const RgbaFrame cutout = LayeredFrame::unpack(frames[static_cast<size_t>(i)]);
        const int x = static_cast<int>(walksIn.centreX(i));
        EXPECT_EQ(cutout.at(x, static_cast<int>(walksIn.centreY()))[3] > 230, i >= 26) << i;
    }
}

} // namespace
} // namespace qv
