#pragma once

#include "core/model/AgentSession.h"
#include "scene/logic/SceneComposition.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

namespace qv {

class AgentFeed;
class SaverSceneModel;

// What the views of the side layouts read from the scene at one redraw.
struct SideInputs {
    const AgentFeed* feed = nullptr;
    std::optional<AgentSession> session; // the focused one
    double now = 0;                      // the scene's timeline date
    SceneComposition composition;
    SceneSize size;

    // Nothing focused, or no scene or feed: the side layouts draw nothing.
    [[nodiscard]] static SideInputs of(const SaverSceneModel* scene);
    [[nodiscard]] bool shown() const { return feed && session && composition.layout != SaverLayout::classic; }
};

// Calls a view's refresh at once and whenever its scene reports a new second,
// composition or feed, or its feed a change. A view that lingers keeps what
// it showed once the scene has nothing to show, so that it fades out with it
// rather than emptying first.
class SceneFollower {
public:
    SceneFollower() = default;
    SceneFollower(const SceneFollower&) = delete;
    SceneFollower& operator=(const SceneFollower&) = delete;
    ~SceneFollower() { disconnect(); }

    void follow(SaverSceneModel* scene, QObject* receiver, std::function<void()> refresh);

    [[nodiscard]] bool lingers() const { return m_lingers; }
    // True when that changes the setting: the view then tells and refreshes.
    [[nodiscard]] bool setLingers(bool lingers);
    // Whether a refresh from `in` leaves the view as it is: it lingers, and
    // showed a session the last time a refresh went through.
    [[nodiscard]] bool holds(const SideInputs& in);

private:
    void disconnect();

    std::vector<QMetaObject::Connection> m_connections;
    bool m_lingers = false;
    bool m_shown = false; // the last refresh that went through had a session
};

} // namespace qv
