#pragma once

#include "core/store/BackgroundFile.h"
#include "scene/logic/SceneGeometry.h"

#include <optional>

namespace qv {

// Where the side layouts drew the session title, as the scene keeps it. A
// turn to the classic layout forgets it, so that coming back to a side
// layout draws the title in front until it has been measured again.
class TitleFrame {
public:
    [[nodiscard]] const SceneRect& frame() const { return m_frame; }

    // Stores a reported frame; true when it differs from the stored one.
    bool report(const SceneRect& frame);

    // Follows the scene's layout; true when that reset the frame. The first
    // layout seen (the scene coming on screen) resets nothing.
    bool layoutIs(SaverLayout layout);

private:
    SceneRect m_frame;
    std::optional<SaverLayout> m_layout;
};

} // namespace qv
