#include "app/windows/settings/AppearanceWatch.h"

#include "app/model/AppModel.h"

namespace qv {

bool watchAppearance(QPointer<AppModel>& watched, AppModel* model, QObject* observer,
                     const std::function<void()>& changed)
{
    if (model == watched)
        return false;
    if (watched)
        QObject::disconnect(watched, nullptr, observer, nullptr);
    watched = model;
    if (!watched)
        return true;
    // appearanceChanged: the feed has read the document anew, and with it the wallpaper it draws.
    for (auto signal : {&AppModel::backgroundChanged, &AppModel::appearanceChanged, &AppModel::desktopLiveNameChanged,
                        &AppModel::hasSubjectChanged, &AppModel::depthProgressChanged})
        QObject::connect(watched, signal, observer, changed);
    return true;
}

} // namespace qv
