#include "scene/logic/WaitingBorder.h"

#include "scene/logic/Easing.h"

#include <cmath>

namespace qv {

void WaitingBorder::follow(const std::optional<std::string>& waitingSession, double date)
{
    if (waitingSession == m_session)
        return;
    m_session = waitingSession;
    m_since = waitingSession ? std::optional(date) : std::nullopt;
}

WaitingBorder::Breath WaitingBorder::at(double date) const
{
    return m_since ? breath(date - *m_since) : Breath{};
}

WaitingBorder::Breath WaitingBorder::breath(double seconds)
{
    if (!(seconds > 0) || !std::isfinite(seconds))
        return {};
    const double ways = seconds / halfCycle;
    const double whole = std::floor(ways);
    const double eased = Easing::easeInOut(ways - whole);
    // Even ways brighten, odd ways fade.
    const double bright = std::fmod(whole, 2) == 0 ? eased : 1 - eased;
    return {faintLineOpacity + (brightLineOpacity - faintLineOpacity) * bright,
            faintGlowOpacity + (brightGlowOpacity - faintGlowOpacity) * bright};
}

} // namespace qv
