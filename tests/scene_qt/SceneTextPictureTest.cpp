// The scene's texts drawn as they were before their pictures were kept and
// blurred more cheaply: each picture, at rest and on every frame of a header
// blurring in or out, is compared byte for byte with the one the scene drew
// before (tests/fixtures/scene-text/pictures.txt). QV_WRITE_TEXT_PICTURES=FILE
// writes that list anew from the build under test.
#include "scene/qt/items/SceneText.h"
#include "scene/qt/text/SceneFonts.h"
#include "tests/scene_qt/OffscreenApplication.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qv {
namespace {

class PictureProbe : public SceneText {
public:
    using SceneText::picture;
};

struct TextCase {
    const char* name;
    std::function<void(SceneText&)> setUp;
};

// The card's texts at 1920×1080 (scale 1.35) and at its smallest, with the
// card's shadow: a centred title wider than its text, a bold agent name,
// tabular digits, a wrapped text cut to two lines, and a symbol.
const std::vector<TextCase>& textCases()
{
    static const std::vector<TextCase> cases = {
        {"title", [](SceneText& t) {
             t.setWidth(430);
             t.setAlignment(Qt::AlignHCenter);
             t.setText(QStringLiteral("Make the settings screen scroll"));
             t.setWeight(QFont::Bold);
             t.setPixelSize(25.65);
             t.setColor(QColor::fromRgbF(1, 1, 1, 0.9f));
         }},
        {"agent", [](SceneText& t) {
             t.setText(QStringLiteral("Claude"));
             t.setWeight(QFont::Bold);
             t.setPixelSize(33.75);
             t.setWidth(t.implicitWidth());
         }},
        {"action", [](SceneText& t) {
             t.setWidth(300);
             t.setAlignment(Qt::AlignHCenter);
             t.setText(QStringLiteral("Reading src/login.ts"));
             t.setWeight(QFont::DemiBold);
             t.setPixelSize(13);
             t.setColor(QColor(255, 159, 10));
         }},
        {"digits", [](SceneText& t) {
             t.setText(QStringLiteral("12:07"));
             t.setTabularDigits(true);
             t.setRounded(true);
             t.setPixelSize(17.55);
             t.setWidth(t.implicitWidth());
             t.setAlignment(Qt::AlignRight);
         }},
        {"wrapped", [](SceneText& t) {
             t.setWidth(180);
             t.setWrap(true);
             t.setMaximumLines(2);
             t.setText(QStringLiteral("Every Dockerfile pinned to its base image's digest, and the lock updated"));
             t.setPixelSize(15);
         }},
        {"symbol", [](SceneText& t) {
             t.setSymbol(QStringLiteral("pause.fill"));
             t.setPixelSize(40);
             t.setWidth(t.implicitWidth());
         }},
    };
    return cases;
}

// A header's blur on the frames of its way in and then out, as the card's
// change draws them at 1920×1080: large radii that shrink the copy they blur
// and grow the picture's margins, small ones blurred at full size, and none.
const std::vector<double>& blurFrames()
{
    static const std::vector<double> frames = {10.8, 10.28, 9.114, 7.777, 6.446, 5.196, 4.161, 3.263, 2.543, 0,
                                               3.023, 5.604, 8.257, 9.925, 10.52, 10.592, 10.646, 10.8};
    return frames;
}

std::string pictureLine(const std::string& name, size_t frame, double ratio, const QImage& image)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(image.constScanLine(y), static_cast<qsizetype>(image.width()) * 4));
    return name + " " + std::to_string(frame) + " " + std::to_string(ratio) + " " + std::to_string(image.width()) +
           "x" + std::to_string(image.height()) + " " + hash.result().toHex().toStdString();
}

// Every picture of every case, plain and shadowed, at rest and on every
// frame of the blur, at one and at two pixels a point.
std::vector<std::string> drawnPictures()
{
    std::vector<std::string> lines;
    for (const double ratio : {1.0, 2.0}) {
        for (const TextCase& c : textCases()) {
            for (const bool shadowed : {false, true}) {
                PictureProbe text;
                c.setUp(text);
                if (shadowed) {
                    text.setShadowColor(QColor::fromRgbF(0, 0, 0, 0.5f));
                    text.setShadowRadius(8.1);
                    text.setShadowOffsetY(shadowed && c.name == std::string("digits") ? 1 : 0);
                }
                const std::string name = std::string(c.name) + (shadowed ? "-shadow" : "-plain");
                lines.push_back(pictureLine(name, 0, ratio, text.picture(ratio)));
                for (size_t frame = 0; frame < blurFrames().size(); ++frame) {
                    // Another colour while blurred: the text is drawn anew.
                    if (frame == 12)
                        text.setColor(QColor(200, 220, 255));
                    text.setBlur(blurFrames()[frame]);
                    lines.push_back(pictureLine(name, frame + 1, ratio, text.picture(ratio)));
                }
            }
        }
    }
    return lines;
}

TEST(SceneTextPicture, EveryPictureIsTheOneTheSceneDrewBefore)
{
    test::application();
    SceneFonts::load();
    const std::vector<std::string> drawn = drawnPictures();
    if (const char* out = std::getenv("QV_WRITE_TEXT_PICTURES")) {
        QFile file(QString::fromLocal8Bit(out));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QTextStream stream(&file);
        for (const std::string& line : drawn)
            stream << QString::fromStdString(line) << "\n";
        return;
    }
    QFile file(QStringLiteral(QV_SCENE_QT_FIXTURES "/scene-text/pictures.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::string> expected;
    while (!file.atEnd())
        expected.push_back(file.readLine().trimmed().toStdString());
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_EQ(drawn[i], expected[i]);
}

} // namespace
} // namespace qv
