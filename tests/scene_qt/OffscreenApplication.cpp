#include "tests/scene_qt/OffscreenApplication.h"

#include <cstdlib>

namespace qv::test {

QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "scene_qt_tests";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = [] { return ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0; }();
    (void)offscreen;
    static auto* app = new QGuiApplication(argc, argv);
    return *app;
}

} // namespace qv::test
