#pragma once

#include <string_view>

namespace qv {

enum class GraphicsBackend { software, opengl };

// The renderer for a machine whose OpenGL driver GL_RENDERER names (empty
// without OpenGL): the software renderer where OpenGL itself would run on the
// processor (it repaints only what changed, a software OpenGL redraws the
// whole window on every change), unless the wallpaper is a video: OpenGL
// shows its every frame and draws a layered movie's matte in a shader, where
// the software renderer has each frame converted on the processor and drops
// frames of large videos. OpenGL on a real GPU.
[[nodiscard]] GraphicsBackend preferredBackend(const char* glRenderer, bool videoWallpaper);

// Picks Qt Quick's renderer, as above, before the first window. Qt keeps
// the first choice for the life of the process: a wallpaper that becomes a
// video later is drawn by the processor until the next start. A
// QT_QUICK_BACKEND set by the user wins. Call after the application object
// exists.
void chooseGraphicsBackend(bool videoWallpaper);

// Picks the renderer by name for tools that compare them: "software" or
// "opengl" (Qt Quick's OpenGL through its hardware interface); false for
// any other name. Call before the first window.
bool chooseGraphicsBackend(std::string_view name);

// Whether the renderer Qt offers for OpenGL works on the processor.
[[nodiscard]] bool isSoftwareRenderer(const char* glRenderer);

} // namespace qv
