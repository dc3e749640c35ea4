#pragma once

#include <string_view>

namespace qv {

// Picks Qt Quick's renderer before the first window: the software renderer
// where OpenGL itself would run on the processor (it repaints only what
// changed, a software OpenGL redraws the whole window on every change), the
// OpenGL one where a real GPU is there. A QT_QUICK_BACKEND set by the user
// wins. Call after the application object exists.
void chooseGraphicsBackend();

// Picks the renderer by name for tools that compare them: "software" or
// "opengl" (Qt Quick's OpenGL through its hardware interface); false for
// any other name. Call before the first window.
bool chooseGraphicsBackend(std::string_view name);

// Whether the renderer Qt offers for OpenGL works on the processor.
[[nodiscard]] bool isSoftwareRenderer(const char* glRenderer);

} // namespace qv
