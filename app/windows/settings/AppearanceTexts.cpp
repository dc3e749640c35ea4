#include "app/windows/settings/AppearanceTexts.h"

#include "core/store/Wallpaper.h"

#include <QCoreApplication>

#include <cmath>

namespace qv::AppearanceTexts {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("AppearancePage", text);
}

bool ownClock(const State& state)
{
    return state.background.ownClock.value_or(false);
}

} // namespace

std::optional<QString> liveNote(const State& state)
{
    if (state.background.mode != BackgroundFile::Mode::desktop || !state.desktopLiveName)
        return std::nullopt;
    return QString::fromStdString(*state.desktopLiveName) +
           tr(" is a live wallpaper, so the dark background is used. Pick a picture to match it.");
}

QString clockCaption(const State& state)
{
    if (ownClock(state))
        return tr("Quorvalent draws the clock, so the depth effect can use it.");
    return tr("The lock screen's own clock.");
}

QString depthCaption(const State& state)
{
    const QString standard = tr("The wallpaper's subject steps in front of the clock or title.");
    if (state.background.depth == false)
        return standard;
    if (state.depthProgress) {
        // Truncated, so that 99.9 % never reads as done.
        const auto percent = static_cast<long long>(std::trunc(*state.depthProgress * 100));
        return tr("Finding the subject in every frame of the video… %1%").arg(percent);
    }
    if (!state.hasSubject && state.wallpaperPath && Background::isVideo(*state.wallpaperPath))
        return tr("This video has no clear subject to bring forward. Try one with a person, animal or object.");
    if (!state.hasSubject)
        return tr("This picture has no clear subject to bring forward. Try a portrait or an object.");
    if (state.background.layout.value_or(SaverLayout::classic) == SaverLayout::classic && !ownClock(state))
        return tr("With the system clock, the subject steps in front of the title only in the other layouts.");
    return standard;
}

} // namespace qv::AppearanceTexts
