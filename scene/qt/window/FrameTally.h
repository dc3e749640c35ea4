#pragma once

#include <QElapsedTimer>

namespace qv {

// The benchmarks' count of the frames the scene's window draws itself: one
// log line a second at most, with the frames and steps since the last one,
// so that counting them costs next to nothing beside what is counted. A
// line for every frame cost about a twentieth of the resting scene.
class FrameTally {
public:
    // A frame was drawn in `drawMs`; `step` when it was a step of the bands.
    // Says nothing unless the frames' logging category is on.
    void add(qint64 drawMs, bool step);

private:
    QElapsedTimer m_since;
    int m_frames = 0;
    int m_steps = 0;
    qint64 m_drawMs = 0;
};

} // namespace qv
