// The subject followed through a clip frame by frame: which frames are
// analysed afresh, which follow the one before, and which are let be while
// no subject is seen.
#include "app/wallpaper/SubjectTrack.h"
#include "tests/app/DiscMaskers.h"
#include "tests/support/DiscClip.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

constexpr int lookAgainEvery = 12;

// Frame `index` of the clip, from `cutAt` on at a fifth of its brightness,
// as at a cut to another scene.
QImage frameOf(const test::DiscClip& clip, int index, int cutAt)
{
    const RgbaFrame frame = clip.picture(index);
    QImage picture = QImage(frame.pixels.data(), frame.width, frame.height, static_cast<qsizetype>(frame.stride()),
                            QImage::Format_RGBX8888)
                         .copy();
    if (index >= cutAt)
        for (int y = 0; y < picture.height(); ++y) {
            uchar* row = picture.scanLine(y);
            for (int x = 0; x < 4 * picture.width(); ++x)
                row[x] = static_cast<uchar>(row[x] / 5);
        }
    return picture;
}

struct TrackedClip {
    // For each frame the masker's calls ('m' afresh, 'f' followed), or '.'
    // where it was not asked.
    std::string calls;
    // For each frame whether it got a mask ('#') or none ('-').
    std::string masked;
};

TrackedClip track(const test::DiscClip& clip, int cutAt)
{
    const test::FollowingMasker masker;
    SubjectTrack subject(masker, lookAgainEvery);
    TrackedClip run;
    for (int index = 0; index < clip.frames; ++index) {
        const size_t before = masker.calls().size();
        const QImage mask = subject.next(frameOf(clip, index, cutAt));
        const std::string asked = masker.calls().substr(before);
        run.calls += asked.empty() ? "." : asked;
        run.masked += mask.isNull() ? '-' : '#';
    }
    return run;
}

std::string times(int count, char c)
{
    return std::string(static_cast<size_t>(count), c);
}

TEST(SubjectTrackTest, WithoutASubjectFramesAreLookedAtAfreshOnlyNowAndThenAndAtCuts)
{
    const struct {
        const char* what;
        int enters;
        int leaves;
        int cutAt;
        std::string calls;
        std::string masked;
    } cases[] = {
        {"no subject", 40, 40, 40,
         "mmm" + times(11, '.') + "m" + times(11, '.') + "m" + times(11, '.') + "m.", times(40, '-')},
        {"a subject walking in at frame 17", 17, 40, 40,
         "mmm" + times(11, '.') + "m" + times(11, '.') + "m" + times(13, 'f'), times(26, '-') + times(14, '#')},
        {"no subject, a cut at frame 18", 40, 40, 18,
         "mmm" + times(11, '.') + "m" + times(3, '.') + "mmm" + times(11, '.') + "m" + times(7, '.'), times(40, '-')},
        {"the subject leaving at frame 20", 0, 20, 40,
         "m" + times(19, 'f') + "fmmm" + times(11, '.') + "m" + times(5, '.'), times(20, '#') + times(20, '-')},
        {"a subject found on the third frame", 2, 40, 40, "mmm" + times(37, 'f'), "--" + times(38, '#')},
    };
    for (const auto& c : cases) {
        test::DiscClip clip;
        clip.frames = 40;
        clip.enters = c.enters;
        clip.leaves = c.leaves;
        const TrackedClip run = track(clip, c.cutAt);
        EXPECT_EQ(run.calls, c.calls) << c.what;
        EXPECT_EQ(run.masked, c.masked) << c.what;
    }
}

} // namespace
} // namespace qv
