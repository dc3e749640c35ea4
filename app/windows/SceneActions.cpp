#include "app/windows/SceneActions.h"

#include "app/model/AppModel.h"
#include "core/feed/AgentFeed.h"

namespace qv::SceneActions {

void toggleDemo(AgentFeed& demoFeed, const std::string& sessionId)
{
    std::set<std::string> paused = demoFeed.pausedIDs();
    if (!paused.erase(sessionId))
        paused.insert(sessionId);
    demoFeed.setPausedIDs(std::move(paused));
}

void toggleLive(AppModel& model, const std::string& sessionId)
{
    const AgentFeed& live = model.feed();
    for (const AgentSession& session : live.sessions()) {
        if (session.id == sessionId) {
            model.setPaused(session, !live.pausedIDs().contains(sessionId));
            return;
        }
    }
}

void chooseLayout(AppModel& model, const QString& layout)
{
    if (const auto chosen = layoutFromRaw(layout.toStdString()))
        model.setLayout(*chosen);
}

} // namespace qv::SceneActions
