#include "scene/logic/SideLayout.h"

namespace qv {

SideLayout::Content SideLayout::content() const
{
    if (layout != SaverLayout::lyrics)
        return Content::queue;
    return session.stream.empty() ? Content::narration : Content::lyrics;
}

std::string SideLayout::narrationText() const
{
    return session.narration.empty() ? std::string(firstReplyPending) : session.narration;
}

std::optional<std::string> SideLayout::usageText() const
{
    if (!todayUsage)
        return std::nullopt;
    return todayUsage->todayText();
}

SceneRect SideLayout::playerFrame(double columnHeight) const
{
    const double W = size.width;
    return {W * playerLeading, size.height - bottomInset - columnHeight, W * playerWidth, columnHeight};
}

SceneRect SideLayout::trailingFrame() const
{
    const double W = size.width;
    const double width = W * trailingWidth;
    return {W - W * trailingPadding - width, topInset, width, size.height - topInset - bottomInset};
}

double SideLayout::spacerWidth() const
{
    const double W = size.width;
    return W - W * (playerLeading + playerWidth + trailingWidth + trailingPadding);
}

SceneRect SideLayout::titleFrameInScene(const SceneRect& title, double columnHeight) const
{
    const SceneRect column = playerFrame(columnHeight);
    return {column.x + title.x, column.y + title.y, title.width, title.height};
}

} // namespace qv
