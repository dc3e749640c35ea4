#include "tests/support/TestApplication.h"

#include "scene/qt/GraphicsBackend.h"
#include "scene/qt/SceneFonts.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv::test {

QGuiApplication& testApplication(const XServer& server, const char* name, const char* backend)
{
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    static QGuiApplication* app = [&] {
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::unsetenv("QT_QUICK_BACKEND");
        auto* made = new QGuiApplication(argc, argv);
        if (!chooseGraphicsBackend(std::string_view(backend)))
            throw std::invalid_argument(std::string("no renderer named ") + backend);
        return made;
    }();
    SceneFonts::load();
    return *app;
}

} // namespace qv::test
