#include "app/model/AppModel.h"

#include "app/model/Recap.h"
#include "core/sys/ALog.h"

namespace qv {

namespace {

// A shorter absence is not worth a recap.
constexpr double recapAfter = 60;
// The screen saver stops and the displays wake before a lock screen has
// reported in; waiting this long lets a lock keep the away period going.
constexpr double returnGrace = 1.5;

} // namespace

void AppModel::observeAway()
{
    if (!m_env.away)
        return;
    const QPointer<AppModel> model(this);
    const auto held = [model](std::function<void(AppModel&)> action) {
        return [model, action = std::move(action)] {
            if (model)
                action(*model);
        };
    };
    const auto setLocked = [](AppModel& m, bool locked) { m.assign(m.m_locked, locked, &AppModel::lockedChanged); };
    AwaySignals::Handlers handlers;
    handlers.screenSaverStarted = held([](AppModel& m) { m.leave("the screen saver started"); });
    handlers.locked = held([setLocked](AppModel& m) {
        setLocked(m, true);
        m.leave("the screen locked");
    });
    handlers.unlocked = held([setLocked](AppModel& m) {
        setLocked(m, false);
        m.back("the screen unlocked");
    });
    handlers.screenSaverStopped = held([](AppModel& m) { m.backUnlessLocked("the screen saver stopped"); });
    handlers.displaysSlept = held([](AppModel& m) { m.leave("the system went to sleep"); });
    handlers.displaysWoke = held([](AppModel& m) { m.backUnlessLocked("the system woke"); });
    m_env.away->observe(std::move(handlers));
}

// One line when a period starts and one when it ends, whatever the number
// of reports: the desktops report a change on several buses at once.
void AppModel::leave(std::string_view cause)
{
    // A demo feed never goes away: its sessions are scripted.
    if (m_awayAt || m_feed->isDemo())
        return;
    const double at = now();
    assign(m_awayAt, std::optional<double>(at), &AppModel::awayAtChanged);
    m_feed->beginAway(at);
    ALog::app.info("Away: {}", cause);
    if (m_env.windows)
        m_env.windows->closeRecap();
}

void AppModel::back(std::string_view cause)
{
    if (!m_awayAt)
        return;
    const double since = *m_awayAt;
    assign(m_awayAt, std::optional<double>(), &AppModel::awayAtChanged);
    // Ending the away period ticks the feed, so its sessions are those of now.
    std::vector<AgentSession> finished = m_feed->endAway();
    const Recap recap = returnRecap(now() - since, std::move(finished), m_feed->sessions());
    const std::optional<std::string_view> withheld = whyNoRecap(recap);
    ALog::app.info("Back after {:.0f} s ({}): {}", recap.awayFor, cause,
                   withheld ? fmt::format("no recap, {}", *withheld) : std::string("the recap is shown"));
    if (!withheld)
        m_env.windows->showRecap(recap);
}

std::optional<std::string_view> AppModel::whyNoRecap(const Recap& recap) const
{
    if (!m_recapOnReturn)
        return "the recap on return is off";
    if (recap.awayFor <= recapAfter)
        return "away a minute or less";
    if (recap.finished.empty() && recap.waiting.empty())
        return "nothing finished and nothing waits";
    if (!m_env.windows)
        return "no windows to show it in";
    return std::nullopt;
}

void AppModel::backUnlessLocked(std::string_view cause)
{
    after(returnGrace, [this, cause = std::string(cause)] {
        if (!m_locked)
            back(cause);
    });
}

} // namespace qv
