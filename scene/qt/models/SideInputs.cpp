#include "scene/qt/models/SideInputs.h"

#include "scene/qt/models/SaverSceneModel.h"

namespace qv {

SideInputs SideInputs::of(const SaverSceneModel* scene)
{
    SideInputs in;
    if (!scene || !scene->feed())
        return in;
    in.feed = &scene->feed()->feed();
    in.session = in.feed->focused();
    in.now = scene->now();
    in.composition = scene->composition();
    in.size = {scene->sceneWidth(), scene->sceneHeight()};
    return in;
}

void SceneFollower::follow(SaverSceneModel* scene, QObject* receiver, std::function<void()> refresh)
{
    disconnect();
    if (scene) {
        m_connections.push_back(QObject::connect(scene, &SaverSceneModel::secondChanged, receiver, refresh));
        m_connections.push_back(QObject::connect(scene, &SaverSceneModel::compositionChanged, receiver, refresh));
        m_connections.push_back(QObject::connect(scene, &SaverSceneModel::sizeChanged, receiver, refresh));
        m_connections.push_back(QObject::connect(scene, &SaverSceneModel::feedChanged, receiver,
                                                 [this, scene, receiver, refresh] { follow(scene, receiver, refresh); }));
        if (SceneFeed* feed = scene->feed())
            m_connections.push_back(QObject::connect(feed, &SceneFeed::changed, receiver, refresh));
    }
    refresh();
}

bool SceneFollower::setLingers(bool lingers)
{
    if (lingers == m_lingers)
        return false;
    m_lingers = lingers;
    return true;
}

bool SceneFollower::holds(const SideInputs& in)
{
    if (m_lingers && m_shown && !in.shown())
        return true;
    m_shown = in.shown();
    return false;
}

void SceneFollower::disconnect()
{
    for (const QMetaObject::Connection& c : m_connections)
        QObject::disconnect(c);
    m_connections.clear();
}

} // namespace qv
