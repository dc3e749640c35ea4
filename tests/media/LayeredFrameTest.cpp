// The layered movie's packing, both ways: what the writer puts in each half
// and what a player rebuilds from them.
#include "media/LayeredFrame.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qv {
namespace {

// A 4 x 2 picture of distinct colours with a half-transparent alpha of its
// own, which the packing must drop, and a mask with every kind of value.
struct Fixture {
    RgbaFrame picture{4, 2, 1.5};
    std::vector<uint8_t> mask{0, 1, 128, 255, 255, 254, 7, 0};

    Fixture()
    {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                uint8_t* pixel = picture.at(x, y);
                pixel[0] = static_cast<uint8_t>(10 + x);
                pixel[1] = static_cast<uint8_t>(100 + y);
                pixel[2] = static_cast<uint8_t>(200 + x + y);
                pixel[3] = 77;
            }
    }
};

TEST(LayeredFrameTest, PackedFramesHoldThePictureAboveItsMaskAsOpaqueGrey)
{
    const Fixture f;
    const RgbaFrame frame = LayeredFrame::pack(f.picture, f.mask);
    ASSERT_EQ(frame.width, 4);
    ASSERT_EQ(frame.height, 4);
    EXPECT_EQ(frame.time, 1.5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* top = frame.at(x, y);
            const uint8_t* source = f.picture.at(x, y);
            EXPECT_EQ(std::vector<uint8_t>(top, top + 4), (std::vector<uint8_t>{source[0], source[1], source[2], 255}))
                << x << "," << y;
            const uint8_t alpha = f.mask[static_cast<size_t>(y * 4 + x)];
            const uint8_t* bottom = frame.at(x, 2 + y);
            EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 4), (std::vector<uint8_t>{alpha, alpha, alpha, 255}))
                << x << "," << y;
        }
}

TEST(LayeredFrameTest, UnpackingAPackedFrameGivesThePictureWithTheMaskAsAlpha)
{
    const Fixture f;
    const RgbaFrame cutout = LayeredFrame::unpack(LayeredFrame::pack(f.picture, f.mask));
    ASSERT_EQ(cutout.width, 4);
    ASSERT_EQ(cutout.height, 2);
    EXPECT_EQ(cutout.time, 1.5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* out = cutout.at(x, y);
            const uint8_t* source = f.picture.at(x, y);
            EXPECT_EQ(std::vector<uint8_t>(out, out + 4),
                      (std::vector<uint8_t>{source[0], source[1], source[2], f.mask[static_cast<size_t>(y * 4 + x)]}))
                << x << "," << y;
        }
}

// A player reads the alpha from the red of the bottom half only, as the
// shader does; a decoder's slight tint in green or blue changes nothing.
TEST(LayeredFrameTest, UnpackingTakesTheAlphaFromTheBottomHalfsRed)
{
    RgbaFrame frame(1, 2);
    const uint8_t pixels[] = {1, 2, 3, 255, 90, 80, 100, 255};
    frame.pixels.assign(std::begin(pixels), std::end(pixels));
    const RgbaFrame cutout = LayeredFrame::unpack(frame);
    EXPECT_EQ(std::vector<uint8_t>(cutout.pixels.begin(), cutout.pixels.end()), (std::vector<uint8_t>{1, 2, 3, 90}));
}

TEST(LayeredFrameTest, AMaskOfTheWrongSizeIsRefused)
{
    const Fixture f;
    EXPECT_THROW((void)LayeredFrame::pack(f.picture, std::vector<uint8_t>(7)), std::invalid_argument);
    EXPECT_THROW((void)LayeredFrame::pack(f.picture, std::vector<uint8_t>(9)), std::invalid_argument);
}

TEST(LayeredFrameTest, SizesAndNames)
{
    EXPECT_EQ(LayeredFrame::frameSize({1920, 1080}), (FrameSize{1920, 2160}));
    EXPECT_EQ(LayeredFrame::pictureSize({1920, 2160}), (FrameSize{1920, 1080}));
    EXPECT_EQ(LayeredFrame::movieName("3F2A9C1B"), "layered-3F2A9C1B.mp4");
    EXPECT_EQ(LayeredFrame::matteName("3F2A9C1B"), "matte-3F2A9C1B.png");
    // The halves in texture coordinates meet at the seam.
    EXPECT_EQ(LayeredFrame::pictureTop + LayeredFrame::halfHeight, LayeredFrame::matteTop);
}

} // namespace
} // namespace qv
