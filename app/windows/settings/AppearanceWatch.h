#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace qv {

class AppModel;

// Points `watched` at the model and runs `changed` in `observer`'s context
// on every change of what the Appearance page shows: the appearance document,
// the desktop's live wallpaper, the desktop's clock, the subject and the
// depth work. The previous model's connections to `observer` go. False, and
// nothing done, when `watched` already points at the model.
bool watchAppearance(QPointer<AppModel>& watched, AppModel* model, QObject* observer,
                     const std::function<void()>& changed);

} // namespace qv
