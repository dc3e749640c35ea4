// Clips written with VideoWriter and read back with VideoReader: sizes,
// times, colours, turned videos, and the files they refuse.
#include "media/MediaError.h"
#include "media/VideoReader.h"
#include "media/VideoWriter.h"
#include "tests/support/DiscClip.h"
#include "tests/support/FifoWatch.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qv {
namespace {

std::vector<RgbaFrame> readAll(VideoReader& reader)
{
    std::vector<RgbaFrame> frames;
    while (auto frame = reader.next())
        frames.push_back(std::move(*frame));
    return frames;
}

// The mean difference of the colour channels of two frames of a size. Their
// colour is stored for blocks of 2 x 2 pixels, so single pixels along the
// disc's edge may be far off; the whole is near.
double meanDifference(const RgbaFrame& a, const RgbaFrame& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (i % 4 != 3)
            sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / (a.pixels.size() / 4 * 3);
}

// A file FFmpeg reads as a stream without pictures: one second of silent PCM.
std::string silentWave()
{
    const uint32_t rate = 8000;
    std::string bytes = "RIFF____WAVEfmt ";
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    put(16, 4);
    put(1, 2);        // PCM
    put(1, 2);        // mono
    put(rate, 4);     // samples a second
    put(rate * 2, 4); // bytes a second
    put(2, 2);        // bytes a sample
    put(16, 2);       // bits a sample
    bytes += "data";
    put(rate * 2, 4);
    bytes.append(rate * 2, '\0');
    const uint32_t riffSize = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>((riffSize >> (8 * i)) & 0xff);
    return bytes;
}

class VideoIoTest : public ::testing::Test {
protected:
    test::TempDir folder;
};

TEST_F(VideoIoTest, AWrittenClipReadsBackFrameByFrame)
{
    const test::DiscClip clip;
    const std::string path = folder / "disc.mp4";
    clip.write(path);

    VideoReader reader(path);
    EXPECT_EQ(reader.storedSize(), (FrameSize{64, 36}));
    EXPECT_EQ(reader.uprightSize(), (FrameSize{64, 36}));
    EXPECT_EQ(reader.orientation().quarterTurns, 0);
    EXPECT_NEAR(reader.frameRate(), 12, 0.01);
    EXPECT_NEAR(reader.duration(), 1, 0.01);
    const auto frames = readAll(reader);
    ASSERT_EQ(frames.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const RgbaFrame& frame = frames[static_cast<size_t>(i)];
        ASSERT_EQ((FrameSize{frame.width, frame.height}), (FrameSize{64, 36}));
        EXPECT_NEAR(frame.time, i / 12.0, 1e-4) << i;
        EXPECT_LE(meanDifference(frame, clip.picture(i)), 6) << i;
        EXPECT_TRUE(test::looksLikeDisc(frame.at(static_cast<int>(clip.centreX(i)), 18))) << i;
        EXPECT_FALSE(test::looksLikeDisc(frame.at(2, 2))) << i;
    }
    EXPECT_FALSE(reader.next());
}

// Stored on its side with a display matrix that turns it a quarter clockwise,
// the clip reads upright, as a player shows it.
TEST_F(VideoIoTest, TurnedVideosReadUpright)
{
    for (int turns = 1; turns < 4; ++turns) {
        test::DiscClip clip;
        clip.orientation = {turns};
        const std::string path = folder / "turned.mp4";
        clip.write(path);
        VideoReader reader(path);
        EXPECT_EQ(reader.orientation().quarterTurns, turns);
        EXPECT_EQ(reader.storedSize(), clip.orientation.stored({64, 36})) << turns;
        ASSERT_EQ(reader.uprightSize(), (FrameSize{64, 36})) << turns;
        const auto first = reader.next();
        ASSERT_TRUE(first);
        EXPECT_EQ((FrameSize{first->width, first->height}), (FrameSize{64, 36}));
        EXPECT_LE(meanDifference(*first, clip.picture(0)), 6) << turns;
    }
}

TEST_F(VideoIoTest, FramesComeAtTheChosenSize)
{
    test::DiscClip clip{.width = 128, .height = 72, .frames = 3};
    clip.orientation = {1};
    const std::string path = folder / "big.mp4";
    clip.write(path);
    VideoReader reader(path);
    reader.setOutputSize({64, 36});
    const auto frames = readAll(reader);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ((FrameSize{frames[0].width, frames[0].height}), (FrameSize{64, 36}));
    EXPECT_TRUE(test::looksLikeDisc(frames[0].at(16, 18)));
    EXPECT_THROW(reader.setOutputSize({0, 36}), MediaError);
}

TEST_F(VideoIoTest, WhatIsNoVideoIsRefusedWithTheFileAndTheCause)
{
    folder.write("notes.mp4", "not a video at all");
    folder.write("silence.wav", silentWave());
    folder.write("empty.mp4", "");
    const struct {
        const char* name;
        const char* cause;
    } cases[] = {
        {"notes.mp4", "cannot open"},
        {"silence.wav", "no video track"},
        {"empty.mp4", "cannot open"},
        {"missing.mp4", "No such file"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / c.name;
        try {
            VideoReader reader(path);
            ADD_FAILURE() << c.name << " was read";
        } catch (const MediaError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(c.cause), std::string::npos) << message;
        }
    }
}

// A FIFO would hold the reader until a writer came, a device feed it without
// end: neither is opened. A link to a clip is read as the clip.
TEST_F(VideoIoTest, OnlyARegularFileIsOpened)
{
    const test::FifoWatch fifo(folder / "pipe.mp4");
    folder.makeFolder("folder.mp4");
    test::DiscClip{.frames = 2}.write(folder / "clip.mp4");
    for (const auto& [link, target] : {std::pair{"to-pipe.mp4", "pipe.mp4"}, std::pair{"to-clip.mp4", "clip.mp4"}})
        ASSERT_EQ(::symlink(target, (folder / link).c_str()), 0);
    for (const std::string& path : {fifo.path(), folder / "to-pipe.mp4", folder / "folder.mp4", std::string("/dev/zero")}) {
        try {
            VideoReader reader(path);
            ADD_FAILURE() << path << " was read";
        } catch (const MediaError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot open " + path + ": not a regular file");
        }
    }
    EXPECT_FALSE(fifo.opened());
    VideoReader linked(folder / "to-clip.mp4");
    EXPECT_EQ(readAll(linked).size(), 2u);
}

TEST_F(VideoIoTest, TheWriterRefusesFramesAndSizesItCannotTake)
{
    const struct {
        int width;
        int height;
        int bands;
    } sizes[] = {{63, 36, 1}, {64, 35, 1}, {0, 36, 1}, {64, 36, 0}, {64, 36, 4}, {64, 36, 5}};
    for (const auto& s : sizes)
        EXPECT_THROW(VideoWriter(folder / "bad.mp4", {.width = s.width, .height = s.height, .bands = s.bands}),
                     MediaError)
            << s.width << "x" << s.height << " in " << s.bands;

    EXPECT_THROW(VideoWriter(folder / "no/such/folder/clip.mp4", {.width = 64, .height = 36}), MediaError);

    VideoWriter writer(folder / "clip.mp4", {.width = 64, .height = 36});
    EXPECT_THROW(writer.write(RgbaFrame(32, 36)), MediaError);
    writer.write(RgbaFrame(64, 36, 0));
    writer.finish();
    EXPECT_THROW(writer.write(RgbaFrame(64, 36, 1)), MediaError);
}

// Times that collide after rounding still give one frame each.
TEST_F(VideoIoTest, FramesAtTheSameTimeAreAllKept)
{
    const std::string path = folder / "same.mp4";
    {
        VideoWriter writer(path, {.width = 16, .height = 16});
        for (const double time : {0.0, 0.0, 0.0, 0.5})
            writer.write(RgbaFrame(16, 16, time));
        writer.finish();
    }
    VideoReader reader(path);
    const auto frames = readAll(reader);
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].time, frames[i - 1].time);
}

} // namespace
} // namespace qv
