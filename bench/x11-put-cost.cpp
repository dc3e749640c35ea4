// What putting a part of a picture on an X window costs, by its size: through
// the socket (PutImage, rows gathered first as the scene's window does) or
// from shared memory (ShmPutImage, with the reply waited on before the next
// paint). Processor time of this program and of the server per put, and wall
// time, on an Xvfb of its own at 1920×1080.
//   build/bench/x11-put-cost [--puts-mb N]
#include "scene/qt/window/X11SharedMemory.h"
#include "tests/support/XServer.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace qv;

constexpr QSize screen{1920, 1080};

double selfSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processSeconds(pid_t pid)
{
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t afterName = text.rfind(')');
    std::vector<std::string> fields;
    size_t at = afterName + 2;
    while (at < text.size()) {
        const size_t end = text.find(' ', at);
        fields.push_back(text.substr(at, end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    // utime and stime, the 14th and 15th fields; the list starts at the 3rd.
    return static_cast<double>(std::stoull(fields[11]) + std::stoull(fields[12])) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Window {
    xcb_window_t id;
    xcb_gcontext_t context;
};

Window mappedWindow(xcb_connection_t* connection)
{
    const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    Window window{xcb_generate_id(connection), xcb_generate_id(connection)};
    const uint32_t overrideRedirect = 1;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window.id, root->root, 0, 0, uint16_t(screen.width()),
                      uint16_t(screen.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, root->root_visual,
                      XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_map_window(connection, window.id);
    const uint32_t noExposures = 0;
    xcb_create_gc(connection, window.context, window.id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return window;
}

// A part of the picture changed, as a frame paints it.
void paint(QImage& picture, const QRect& rect, int round)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memset(picture.scanLine(y) + rect.left() * 4, round & 0xff, static_cast<size_t>(rect.width()) * 4);
}

void plainPut(xcb_connection_t* connection, const Window& window, const QImage& picture, const QRect& rect,
              std::vector<uchar>& rows)
{
    const size_t rowBytes = static_cast<size_t>(rect.width()) * 4;
    rows.resize(rowBytes * static_cast<size_t>(rect.height()));
    for (int row = 0; row < rect.height(); ++row)
        std::memcpy(rows.data() + rowBytes * static_cast<size_t>(row),
                    picture.constScanLine(rect.top() + row) + rect.left() * 4, rowBytes);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window.id, window.context, uint16_t(rect.width()),
                  uint16_t(rect.height()), int16_t(rect.left()), int16_t(rect.top()), 0, 24,
                  static_cast<uint32_t>(rows.size()), rows.data());
}

struct Cost {
    double self = 0;
    double server = 0;
    double wall = 0;
};

// Until the server has done every put.
template <typename Put>
Cost measure(xcb_connection_t* connection, pid_t server, int puts, Put&& put)
{
    const double self0 = selfSeconds();
    const double server0 = processSeconds(server);
    const auto wall0 = std::chrono::steady_clock::now();
    for (int round = 0; round < puts; ++round)
        put(round);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return {(selfSeconds() - self0) / puts * 1e6, (processSeconds(server) - server0) / puts * 1e6, wall / puts * 1e6};
}

} // namespace

int main(int argc, char** argv)
{
    double putsMb = 2000;
    if (argc == 3 && std::string(argv[1]) == "--puts-mb")
        putsMb = std::stod(argv[2]);
    test::XServer server(fmt::format("{}x{}x24", screen.width(), screen.height()));
    xcb_connection_t* connection = xcb_connect(server.display().c_str(), nullptr);
    const Window window = mappedWindow(connection);
    std::string failure;
    auto shared = X11SharedMemory::attach(connection, screen, failure);
    if (!shared) {
        fmt::print(stderr, "x11-put-cost: {}\n", failure);
        return 1;
    }
    QImage picture = shared->picture(QImage::Format_RGB32);
    std::vector<uchar> rows;
    fmt::print("{:>9} {:>7} {:>22} {:>22}\n", "bytes", "puts", "plain us self/server/wall", "shared us self/server/wall");
    for (const QSize size : {QSize(192, 12), QSize(480, 12), QSize(480, 24), QSize(480, 48), QSize(480, 96),
                             QSize(960, 96), QSize(960, 256), QSize(1920, 540), QSize(1920, 1080)}) {
        const QRect rect(QPoint(100 % (screen.width() - size.width() + 1), 200 % (screen.height() - size.height() + 1)),
                         size);
        const double bytes = size.width() * size.height() * 4.0;
        const int puts = std::max(200, static_cast<int>(putsMb * 1e6 / 10 / bytes));
        const Cost plain = measure(connection, server.pid(), puts, [&](int round) {
            paint(picture, rect, round);
            plainPut(connection, window, picture, rect, rows);
            xcb_flush(connection);
        });
        std::optional<xcb_get_input_focus_cookie_t> done;
        const Cost sharedPut = measure(connection, server.pid(), puts, [&](int round) {
            if (done)
                std::free(xcb_get_input_focus_reply(connection, *done, nullptr));
            done.reset();
            paint(picture, rect, round);
            shared->put(window.id, window.context, 24, rect);
            done = xcb_get_input_focus(connection);
            xcb_flush(connection);
            if (round == puts - 1)
                std::free(xcb_get_input_focus_reply(connection, *done, nullptr));
        });
        fmt::print("{:>9} {:>7} {:>8.1f} {:>6.1f} {:>6.1f} {:>8.1f} {:>6.1f} {:>6.1f}\n", bytes, puts, plain.self,
                   plain.server, plain.wall, sharedPut.self, sharedPut.server, sharedPut.wall);
    }
    shared.reset();
    xcb_disconnect(connection);
    return 0;
}
