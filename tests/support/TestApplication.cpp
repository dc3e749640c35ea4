#include "tests/support/TestApplication.h"

#include "scene/qt/SceneFonts.h"

#include <QElapsedTimer>

#include <cstdlib>

namespace qv::test {

QGuiApplication& testApplication(const XServer& server, const char* name)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QGuiApplication* app = [&] {
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("QT_QUICK_BACKEND", "software", 1);
        return new QGuiApplication(argc, argv);
    }();
    SceneFonts::load();
    return *app;
}

} // namespace qv::test
