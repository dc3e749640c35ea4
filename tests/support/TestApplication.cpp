#include "tests/support/TestApplication.h"

#include "scene/qt/text/SceneFonts.h"
#include "scene/qt/window/GraphicsBackend.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv::test {

namespace {

// `platform` points Qt at the display before the application is made.
QGuiApplication& madeOnce(const char* name, const char* backend, const std::function<void()>& platform)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QGuiApplication* app = [&] {
        platform();
        ::unsetenv("QT_QUICK_BACKEND");
        auto* made = new QGuiApplication(argc, argv);
        if (!chooseGraphicsBackend(std::string_view(backend)))
            throw std::invalid_argument(std::string("no renderer named ") + backend);
        return made;
    }();
    SceneFonts::load();
    return *app;
}

} // namespace

QGuiApplication& testApplication(const XServer& server, const char* name, const char* backend)
{
    return madeOnce(name, backend, [&] {
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    });
}

QGuiApplication& testApplication(const WaylandCompositor& compositor, const char* name, const char* backend)
{
    return madeOnce(name, backend, [&] {
        ::unsetenv("DISPLAY");
        ::setenv("XDG_RUNTIME_DIR", compositor.runtimeFolder().c_str(), 1);
        ::setenv("WAYLAND_DISPLAY", compositor.socket().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    });
}

} // namespace qv::test
