#include "scene/qt/models/SceneMotionValues.h"

#include "scene/logic/SceneMotion.h"

namespace qv {

QVariantMap SceneMotionValues::replace(qreal progress, bool coming)
{
    const SceneMotion::Replace look = SceneMotion::blurReplace(progress, coming);
    return {{"opacity", look.opacity}, {"blur", look.blur}, {"scale", look.scale}};
}

} // namespace qv
