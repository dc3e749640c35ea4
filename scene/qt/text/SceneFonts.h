#pragma once

#include "scene/logic/ClockStyle.h"

#include <QString>

namespace qv::SceneFonts {

// Adds the scene's fonts from Debian's font folders to the application, so
// the scene looks the same without any system-wide font configuration.
// Call once after the application object exists; missing files are skipped.
void load();

// The family of a design: Inter for the default design, Quicksand for the
// rounded one, DejaVu for the serif and monospaced ones.
[[nodiscard]] QString family(FontDesign design);

// The family that holds a design's face of the weight (100 to 900): the
// rounded design's light and medium faces are families of their own.
[[nodiscard]] QString family(FontDesign design, int weight);

// The family of the scene's text.
[[nodiscard]] QString textFamily();

} // namespace qv::SceneFonts
