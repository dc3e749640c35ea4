#include "scene/qt/window/LowPowerMode.h"

#include <QJSEngine>

namespace qv {

LowPowerMode& LowPowerMode::instance()
{
    static LowPowerMode* mode = new LowPowerMode; // outlives every engine
    return *mode;
}

LowPowerMode* LowPowerMode::create(QQmlEngine*, QJSEngine*)
{
    LowPowerMode* mode = &instance();
    QJSEngine::setObjectOwnership(mode, QJSEngine::CppOwnership);
    return mode;
}

void LowPowerMode::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    Q_EMIT changed();
}

} // namespace qv
