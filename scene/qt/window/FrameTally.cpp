#include "scene/qt/window/FrameTally.h"

#include <QLoggingCategory>

namespace qv {

namespace {

Q_LOGGING_CATEGORY(sceneFrames, "qv.scene.frames", QtWarningMsg)

constexpr qint64 lineEveryMs = 1000;

} // namespace

void FrameTally::add(qint64 drawMs, bool step)
{
    if (!sceneFrames().isDebugEnabled())
        return;
    if (!m_since.isValid())
        m_since.start();
    ++m_frames;
    m_steps += step ? 1 : 0;
    m_drawMs += drawMs;
    const qint64 elapsed = m_since.elapsed();
    if (elapsed < lineEveryMs)
        return;
    qCDebug(sceneFrames, "%d frames rendered into the scene's own buffers in the last %lld ms, %d of them steps of "
                         "the bands, %lld ms drawing",
            m_frames, static_cast<long long>(elapsed), m_steps, static_cast<long long>(m_drawMs));
    m_since.start();
    m_frames = 0;
    m_steps = 0;
    m_drawMs = 0;
}

} // namespace qv
