#include "scene/qt/window/GraphicsBackend.h"

#include "core/sys/ALog.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace qv {

namespace {

// Mesa's and others' processor-side drivers, as GL_RENDERER names them, in
// lower case.
constexpr const char* softwareRenderers[] = {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swr"};

std::string glRendererName()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::string result = name ? name : "";
    context.doneCurrent();
    return result;
}

} // namespace

bool isSoftwareRenderer(const char* glRenderer)
{
    if (!glRenderer || !*glRenderer)
        return true;
    std::string name = glRenderer;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* software : softwareRenderers) {
        if (name.find(software) != std::string::npos)
            return true;
    }
    return false;
}

GraphicsBackend preferredBackend(const char* glRenderer)
{
    return isSoftwareRenderer(glRenderer) ? GraphicsBackend::software : GraphicsBackend::opengl;
}

void chooseGraphicsBackend()
{
    if (std::getenv("QT_QUICK_BACKEND"))
        return;
    const std::string renderer = glRendererName();
    if (preferredBackend(renderer.c_str()) == GraphicsBackend::software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ALog::app.info("Drawing with Qt Quick's software renderer (OpenGL: {})",
                       renderer.empty() ? "none" : renderer);
    } else {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        ALog::app.info("Drawing with OpenGL on {}", renderer);
    }
}

bool chooseGraphicsBackend(std::string_view name)
{
    if (name == "software")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    else if (name == "opengl")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    else
        return false;
    return true;
}

} // namespace qv
