#include "scene/qt/pixels/Blur.h"
#include "scene/qt/pixels/ScaledOnThisThread.h"
#include "tests/scene_qt/OffscreenApplication.h"
#include "tests/scene_qt/PictureChecks.h"

#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::test {
namespace {

struct Scale {
    std::string name;
    QSize from;
    QSize to;
};

void expectAsQtScales(const Scale& scale, quint32 seed)
{
    QImage picture = noise(scale.from, seed);
    picture.setDevicePixelRatio(1.35);
    const QImage qt = picture.scaled(scale.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage own = scaledOnThisThread(picture, scale.to);
    ASSERT_EQ(own.size(), qt.size()) << scale.name;
    EXPECT_EQ(own.format(), qt.format()) << scale.name;
    EXPECT_EQ(own.devicePixelRatio(), qt.devicePixelRatio()) << scale.name;
    EXPECT_TRUE(own == qt) << scale.name << ", first difference " << firstDifference(own, qt);
}

// Each way of sampling, each side shrunk or grown on its own, the ends of the
// sizes, and pictures large enough that Qt hands their rows to its pool.
TEST(ScaledOnThisThreadTest, ScalesAsQtDoes)
{
    application();
    const Scale scales[] = {
        {"shrunk", {600, 240}, {150, 60}},
        {"grown", {150, 60}, {600, 240}},
        {"narrower and taller", {400, 50}, {100, 120}},
        {"wider and lower", {80, 300}, {320, 75}},
        {"only lower", {300, 200}, {300, 50}},
        {"only wider", {300, 200}, {700, 200}},
        {"only narrower", {300, 200}, {71, 200}},
        {"only taller", {300, 20}, {300, 77}},
        {"halved", {512, 256}, {256, 128}},
        {"seven times as large", {64, 32}, {448, 224}},
        {"a pixel less", {400, 300}, {399, 299}},
        {"a pixel more", {400, 300}, {401, 301}},
        {"odd sizes", {997, 131}, {149, 19}},
        {"to one pixel", {123, 77}, {1, 1}},
        {"from one pixel", {1, 1}, {9, 5}},
        {"a column grown", {1, 200}, {40, 50}},
        {"a row shrunk", {300, 1}, {75, 1}},
        {"to a row", {300, 90}, {120, 1}},
        {"to a column", {300, 90}, {1, 200}},
        {"a pixel wider", {2, 2}, {3, 3}},
        {"cut into bands by Qt", {1200, 400}, {180, 60}},
        {"into more bands than rows", {2000, 700}, {500, 3}},
        {"a screen", {1920, 1080}, {447, 251}},
    };
    quint32 seed = 1;
    for (const Scale& scale : scales)
        expectAsQtScales(scale, seed++);
}

// The blur's own steps: the card's header texts, the lyrics' rows and the
// clock's shadow shrunk to their working size and grown back, over the
// radii of a header blurring in.
TEST(ScaledOnThisThreadTest, ScalesTheBlursFormsAsQtDoes)
{
    application();
    const QSize pictures[] = {{651, 98}, {651, 133}, {186, 88}, {476, 84}, {1413, 150}, {905, 402}};
    const double radii[] = {4.2, 5, 6.75, 8.1, 9.3, 13.5, 27, 40.5};
    quint32 seed = 100;
    for (const QSize picture : pictures) {
        for (const double radius : radii) {
            const BlurForm form = blurForm(picture, radius);
            const std::string name = std::to_string(picture.width()) + "x" + std::to_string(picture.height()) +
                                     " at " + std::to_string(radius);
            expectAsQtScales({name + ", shrunk", picture, form.working}, seed++);
            expectAsQtScales({name + ", grown back", form.working, picture}, seed++);
        }
    }
}

// Sizes at random (the same ones every run), each side shrunk or grown.
TEST(ScaledOnThisThreadTest, ScalesAsQtDoesAtAnySize)
{
    application();
    QRandomGenerator random(43);
    const auto side = [&] {
        const int kind = static_cast<int>(random.bounded(4));
        return kind == 0 ? 1 + static_cast<int>(random.bounded(8)) : 1 + static_cast<int>(random.bounded(700));
    };
    for (int k = 0; k < 300; ++k) {
        const QSize from(side(), side());
        const QSize to(side(), side());
        expectAsQtScales({"random " + std::to_string(k) + ": " + std::to_string(from.width()) + "x" +
                              std::to_string(from.height()) + " to " + std::to_string(to.width()) + "x" +
                              std::to_string(to.height()),
                          from, to},
                         static_cast<quint32>(1000 + k));
    }
}

// Neither the scaling nor the blur that uses it makes this thread give up
// the processor to wait for another, below or above the size at which Qt
// cuts its own scaling into bands for its pool.
TEST(ScaledOnThisThreadTest, NeverWaitsForOtherThreads)
{
    application();
    for (const QSize size : {QSize(596, 90), QSize(1200, 180), QSize(1600, 600)}) {
        const QImage picture = noise(size, 7);
        const long before = waits();
        const QImage shrunk = scaledOnThisThread(picture, size / 4);
        const QImage grown = scaledOnThisThread(shrunk, size);
        const QImage blurredPicture = blurred(picture, 13.5);
        EXPECT_EQ(waits(), before) << size.width() << "x" << size.height();
        EXPECT_EQ(grown.size(), size);
        EXPECT_EQ(blurredPicture.size(), size);
    }
}

} // namespace
} // namespace qv::test
