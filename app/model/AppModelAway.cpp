#include "app/model/AppModel.h"

#include "app/model/Recap.h"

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
    handlers.screenSaverStarted = held([](AppModel& m) { m.leave(); });
    handlers.locked = held([setLocked](AppModel& m) {
        setLocked(m, true);
        m.leave();
    });
    handlers.unlocked = held([setLocked](AppModel& m) {
        setLocked(m, false);
        m.back();
    });
    handlers.screenSaverStopped = held([](AppModel& m) { m.backUnlessLocked(); });
    handlers.displaysSlept = held([](AppModel& m) { m.leave(); });
    handlers.displaysWoke = held([](AppModel& m) { m.backUnlessLocked(); });
    m_env.away->observe(std::move(handlers));
}

void AppModel::leave()
{
    // A demo feed never goes away: its sessions are scripted.
    if (m_awayAt || m_feed->isDemo())
        return;
    const double at = now();
    assign(m_awayAt, std::optional<double>(at), &AppModel::awayAtChanged);
    m_feed->beginAway(at);
    if (m_env.windows)
        m_env.windows->closeRecap();
}

void AppModel::back()
{
    if (!m_awayAt)
        return;
    const double since = *m_awayAt;
    assign(m_awayAt, std::optional<double>(), &AppModel::awayAtChanged);
    // Ending the away period ticks the feed, so its sessions are those of now.
    std::vector<AgentSession> finished = m_feed->endAway();
    const Recap recap = returnRecap(now() - since, std::move(finished), m_feed->sessions());
    const bool worthTelling = !recap.finished.empty() || !recap.waiting.empty();
    if (m_recapOnReturn && recap.awayFor > recapAfter && worthTelling && m_env.windows)
        m_env.windows->showRecap(recap);
}

void AppModel::backUnlessLocked()
{
    after(returnGrace, [this] {
        if (!m_locked)
            back();
    });
}

} // namespace qv
