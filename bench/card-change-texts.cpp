// The processor time the classic card's header texts take over one change of
// session, as the scene draws them at 1920×1080: the coming header's agent,
// title and action line grow out of a blur while the leaving one's blur
// away, one picture each on every frame (60 a second) of the card's spring.
//   card-change-texts [--changes N]
// Each change shows other texts, so that no picture of an earlier change is
// found again. Prints the median and the total time a change takes.
#include "scene/logic/PlayerCard.h"
#include "scene/logic/SceneMotion.h"
#include "scene/qt/SceneFonts.h"
#include "scene/qt/SceneText.h"

#include <QFont>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
    void draw(double blur)
    {
        for (HeaderText* text : {agent.get(), title.get(), action.get()}) {
            text->setBlur(blur * scale);
            (void)text->picture(1.0);
        }
    }
};

double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    int changes = 40;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--changes") == 0 && i + 1 < argc) {
            changes = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: card-change-texts [--changes N]\n");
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
    std::vector<double> times;
    for (int change = 1; change <= changes; ++change) {
        // The leaving header shows what the coming one showed, sharp.
        leaving.show(change - 1);
        leaving.draw(0);
        coming.show(change);
        const double start = processorSeconds();
        for (int frame = 0; frame <= frames; ++frame) {
            const double progress = curve.along(frame / framesPerSecond);
            coming.draw(SceneMotion::blurReplace(progress, true).blur);
            leaving.draw(SceneMotion::blurReplace(progress, false).blur);
        }
        times.push_back(processorSeconds() - start);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (const double t : times)
        total += t;
    std::printf("card change: %d frames, 6 texts a frame; over %d changes: median %.1f ms, mean %.1f ms of processor "
                "time a change\n",
                frames + 1, changes, sorted[sorted.size() / 2] * 1e3, total / changes * 1e3);
    return 0;
}
