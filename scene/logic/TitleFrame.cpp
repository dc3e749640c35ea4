#include "scene/logic/TitleFrame.h"

namespace qv {

bool TitleFrame::report(const SceneRect& frame)
{
    if (frame == m_frame)
        return false;
    m_frame = frame;
    return true;
}

bool TitleFrame::layoutIs(SaverLayout layout)
{
    const bool turnedClassic = m_layout && *m_layout != layout && layout == SaverLayout::classic;
    m_layout = layout;
    if (!turnedClassic)
        return false;
    return report(SceneRect{});
}

} // namespace qv
