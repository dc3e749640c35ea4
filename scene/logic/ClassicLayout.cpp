#include "scene/logic/ClassicLayout.h"

#include "core/model/WholeNumber.h"
#include "scene/logic/Format.h"

#include <fmt/format.h>

namespace qv::ClassicLayout {

namespace {

// Younger than this, a session's picture counts as live.
constexpr int64_t liveAge = 5;

std::string freshness(const AgentSession& session, double now)
{
    const int64_t age = truncatedInt64(now - session.updatedAt);
    if (age < liveAge || session.status == AgentStatus::done)
        return "Live";
    return "Updated " + Format::ago(age);
}

} // namespace

std::string footer(const FooterInputs& inputs)
{
    std::string usage;
    if (inputs.todayUsage && *inputs.todayUsage)
        usage = " \u00b7 " + (*inputs.todayUsage)->todayText();
    if (inputs.isDemo)
        return (inputs.showsClock ? "Live" : "Preview") + usage;
    if (!inputs.session)
        return {};
    std::string text = freshness(*inputs.session, inputs.now);
    if (inputs.finished > 0)
        text += fmt::format(" \u00b7 {} finished while you were away", inputs.finished);
    return text + usage;
}

Arrangement arrange(bool raiseForPassword, double height, double s, double stackHeight, double footerHeight)
{
    if (raiseForPassword) {
        const double boxTop = raisedTop * height;
        const double boxHeight = raisedBoxHeight * height;
        return {raisedLyricsHeight, false, boxTop + (boxHeight - stackHeight) / 2, 0};
    }
    const double footerTop = height - footerBottomPadding * s - footerHeight;
    return {lyricsHeight, true, footerTop - footerTopPadding * s - stackHeight, footerTop};
}

} // namespace qv::ClassicLayout
