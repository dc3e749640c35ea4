#pragma once

#include "tests/support/WaylandCompositor.h"

namespace qv::test {

// The one compositor of the Wayland tests, 1280×800, made on first use; the
// test program's application is its client, and goes before it at the end.
const WaylandCompositor& testCompositor();

} // namespace qv::test
