#include "scene/qt/models/ClassicMetrics.h"

#include "scene/logic/ClassicLayout.h"
#include "scene/logic/ContextPill.h"
#include "scene/logic/EmptyPill.h"
#include "scene/logic/LyricsPanel.h"
#include "scene/logic/PlayerCard.h"
#include "scene/logic/ProgressRow.h"
#include "scene/logic/StatusTint.h"
#include "scene/logic/WaitingBorder.h"
#include "scene/qt/models/QtValues.h"

namespace qv {


QVariantMap ClassicMetrics::card()
{
    using namespace PlayerCard;
    return {
        {"width", width},
        {"cornerRadius", cornerRadius},
        {"horizontalMargin", horizontalMargin},
        {"topMargin", topMargin},
        {"bottomMargin", bottomMargin},
        {"agentRowSpacing", agentRowSpacing},
        {"agentFontSize", agentFontSize},
        {"agentIconSize", agentIconSize},
        {"agentIconRadius", agentIconRadius},
        {"titleFontSize", titleFontSize},
        {"titleTopSpacing", titleTopSpacing},
        {"titleOpacity", titleOpacity},
        {"actionFontSize", actionFontSize},
        {"actionTopSpacing", actionTopSpacing},
        {"actionFadeMs", actionFadeSeconds * 1000},
        {"progressTopSpacing", progressTopSpacing},
        {"controlsTopSpacing", controlsTopSpacing},
        {"controlsHeight", controlsHeight},
        {"streamSymbol", streamSymbol},
        {"streamIndicatorSize", streamIndicatorSize},
        {"sideBoxWidth", sideBoxWidth},
        {"buttonWidth", buttonWidth},
        {"buttonHeight", buttonHeight},
        {"checkmarkSymbol", checkmarkSymbol},
        {"checkmarkSize", checkmarkSize},
        {"checkmarkColor", toQColor(StatusTint::green)},
        {"counterFontSize", counterFontSize},
        {"counterOpacity", counterOpacity},
        {"shadowRadius", contentShadowRadius},
    };
}

QVariantMap ClassicMetrics::progress()
{
    using namespace ProgressRow;
    return {
        {"spacing", spacing},
        {"fontSize", fontSize},
        {"sideMinimumWidth", sideMinimumWidth},
        {"barHeight", barHeight},
        {"textOpacity", textOpacity},
        {"fillSpringMs", fillSpringResponse * 1000},
    };
}

QVariantMap ClassicMetrics::contextPill()
{
    using namespace ContextPill;
    return {
        {"fontSize", fontSize},
        {"horizontalPadding", horizontalPadding},
        {"verticalPadding", verticalPadding},
        {"textOpacity", textOpacity},
        {"fillOpacity", fillOpacity},
    };
}

QVariantMap ClassicMetrics::border()
{
    return {
        {"lineWidth", WaitingBorder::lineWidth},
        {"glowRadius", WaitingBorder::glowRadius},
    };
}

QVariantMap ClassicMetrics::lyrics()
{
    return {
        {"cornerRadius", LyricsPanel::cornerRadius},
        {"appearMs", LyricsPanel::appearSeconds * 1000},
        {"appearScale", LyricsPanel::appearScale},
    };
}

QVariantMap ClassicMetrics::layout()
{
    using namespace ClassicLayout;
    return {
        {"lyricsWidth", lyricsWidth},
        {"lyricsFontSize", lyricsFontSize},
        {"lyricsAnchorY", lyricsAnchorY},
        {"lyricsBottomPadding", lyricsBottomPadding},
        {"footerFontSize", footerFontSize},
        {"footerOpacity", footerOpacity},
    };
}

QVariantMap ClassicMetrics::emptyPill()
{
    using namespace EmptyPill;
    return {
        {"symbol", symbol},
        {"text", EmptyPill::text},
        {"spacing", spacing},
        {"fontSize", fontSize},
        {"horizontalPadding", horizontalPadding},
        {"verticalPadding", verticalPadding},
        {"opacity", opacity},
    };
}

} // namespace qv
