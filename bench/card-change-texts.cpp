// The processor time the classic card's header texts take over one change of
// session, as the scene draws them at 1920×1080: the coming header's agent,
// title and action line grow out of a blur while the leaving one's blur
// away, one picture each on every frame (60 a second) of the card's spring.
//   card-change-texts [--changes N] [--ratio R]
// Each change shows other texts, so that no picture of an earlier change is
// found again. Prints the median and mean processor time a change takes for
// the whole process (Qt's pool threads included) and for the main thread,
// and how often a change made the main thread wait (for the pool's pieces,
// mostly), at R pixels per point (1).
#include "bench/ProcessorTime.h"
#include "scene/logic/PlayerCard.h"
#include "scene/logic/SceneMotion.h"
#include "scene/qt/items/SceneText.h"
#include "scene/qt/text/SceneFonts.h"

#include <QFont>
#include <QGuiApplication>


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace qv;

// The scene's scale at 1920×1080 and the card's shadow there.
constexpr double scale = 1.35;
constexpr double framesPerSecond = 60;

class HeaderText : public SceneText {
public:
    using SceneText::picture;
};

struct Header {
    std::unique_ptr<HeaderText> agent = std::make_unique<HeaderText>();
    std::unique_ptr<HeaderText> title = std::make_unique<HeaderText>();
    std::unique_ptr<HeaderText> action = std::make_unique<HeaderText>();

    void show(int change)
    {
        const QString n = QString::number(change);
        agent->setText(change % 2 ? QStringLiteral("Claude") : QStringLiteral("Codex"));
        agent->setWeight(QFont::Bold);
        agent->setPixelSize(PlayerCard::agentFontSize * scale);
        agent->setWidth(agent->implicitWidth());
        title->setWidth((PlayerCard::width - 2 * PlayerCard::horizontalMargin) * scale);
        title->setAlignment(Qt::AlignHCenter);
        title->setText(QStringLiteral("Make the settings screen scroll, take ") + n);
        title->setWeight(QFont::Bold);
        title->setPixelSize(PlayerCard::titleFontSize * scale);
        action->setWidth(title->width());
        action->setAlignment(Qt::AlignHCenter);
        action->setText(QStringLiteral("Reading src/settings/Screen") + n + QStringLiteral(".kt"));
        action->setWeight(QFont::DemiBold);
        action->setPixelSize(PlayerCard::actionFontSize * scale);
        for (HeaderText* text : {agent.get(), title.get(), action.get()}) {
            text->setShadowColor(QColor::fromRgbF(0, 0, 0, 0.35f));
            text->setShadowRadius(PlayerCard::contentShadowRadius * scale);
        }
    }
    void draw(double blur, double ratio)
    {
        for (HeaderText* text : {agent.get(), title.get(), action.get()}) {
            text->setBlur(blur * scale);
            (void)text->picture(ratio);
        }
    }
};

using Usage = bench::ProcessorTime;

void printMeasure(const char* what, const std::vector<Usage>& changes, double Usage::*measure, double scale,
                  const char* unit)
{
    std::vector<double> values;
    double total = 0;
    for (const Usage& change : changes) {
        values.push_back(change.*measure * scale);
        total += values.back();
    }
    std::sort(values.begin(), values.end());
    std::printf("%-14s median %.1f%s, mean %.1f%s a change\n", what, values[values.size() / 2], unit,
                total / static_cast<double>(values.size()), unit);
}

} // namespace

int main(int argc, char** argv)
{
    int changes = 40;
    double ratio = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--changes") == 0 && i + 1 < argc) {
            changes = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--ratio") == 0 && i + 1 < argc) {
            ratio = std::clamp(std::atof(argv[++i]), 0.5, 4.0);
        } else {
            std::fprintf(stderr, "usage: card-change-texts [--changes N] [--ratio R]\n");
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SceneFonts::load();

    const SceneMotion::Curve curve = SceneMotion::cardChange;
    const int frames = static_cast<int>(curve.length() * framesPerSecond) + 1;
    Header coming;
    Header leaving;
    std::vector<Usage> used;
    for (int change = 1; change <= changes; ++change) {
        // The leaving header shows what the coming one showed, sharp.
        leaving.show(change - 1);
        leaving.draw(0, ratio);
        coming.show(change);
        const Usage start = bench::processorTime();
        for (int frame = 0; frame <= frames; ++frame) {
            const double progress = curve.along(frame / framesPerSecond);
            coming.draw(SceneMotion::blurReplace(progress, true).blur, ratio);
            leaving.draw(SceneMotion::blurReplace(progress, false).blur, ratio);
        }
        used.push_back(bench::processorTime() - start);
    }
    std::printf("card change: %d frames, 6 texts a frame, %g pixels a point; over %d changes, processor time:\n",
                frames + 1, ratio, changes);
    printMeasure("whole process", used, &Usage::process, 1e3, " ms");
    printMeasure("main thread", used, &Usage::thread, 1e3, " ms");
    printMeasure("waits", used, &Usage::waits, 1, "");
    return 0;
}
