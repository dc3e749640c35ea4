#pragma once

#include <string_view>

namespace qv {

enum class GraphicsBackend { software, opengl };

// The renderer for a machine whose OpenGL driver GL_RENDERER names (empty
// without OpenGL): the software renderer where OpenGL itself would run on the
// processor, whatever the wallpaper. It repaints only what changed, where a
// software OpenGL redraws and presents the whole window on every change (a
// shimmer step, a clock digit); and a video's frames, converted from YUV on
// the processor, cost it a fraction of what shading them whole costs a
// software OpenGL, which then falls behind the video. OpenGL on a real GPU.
[[nodiscard]] GraphicsBackend preferredBackend(const char* glRenderer);

// Picks Qt Quick's renderer, as above, before the first window; Qt keeps it
// for the life of the process. A QT_QUICK_BACKEND set by the user wins. Call
// after the application object exists.
void chooseGraphicsBackend();

// Picks the renderer by name for tools that compare them: "software" or
// "opengl" (Qt Quick's OpenGL through its hardware interface); false for
// any other name. Call before the first window.
bool chooseGraphicsBackend(std::string_view name);

// Whether the renderer Qt offers for OpenGL works on the processor.
[[nodiscard]] bool isSoftwareRenderer(const char* glRenderer);

} // namespace qv
