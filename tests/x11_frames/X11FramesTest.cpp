// The scene window's frames put on an X window, read back from the server:
// from memory shared with a local server, through the socket where the
// server offers no shared memory, and through the socket where it offers it
// but cannot attach ours (a client over TCP). A large change, a small one,
// many, a change painted in a copy, two windows, a resize put right after it, the next frame painted right after a
// large put while the server has not yet done it, the server going away; no
// segment outlives its picture.
#include "scene/qt/window/X11Frames.h"
#include "tests/support/XServer.h"

#include <QImage>
#include <QRegion>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

constexpr QSize firstSize{640, 480};

// Every pixel its own colour, and another for each round, so that a part put
// from the wrong place or a stale picture shows.
void paint(QImage& picture, const QRect& rect, int round)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            line[x] = qRgb(x & 0xff, (y + round * 37) & 0xff, ((x >> 8) * 16 + (y >> 8) * 64 + round * 11) & 0xff);
    }
}

// The pixels' colours, whatever their unused byte.
QImage colours(const QImage& picture)
{
    QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < opaque.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            line[x] |= 0xff000000;
    }
    return opaque;
}

// The segments of shared memory this process made that still exist.
int ourSegments()
{
    std::ifstream table("/proc/sysvipc/shm");
    std::string line;
    std::getline(table, line); // the heading
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, perms = 0, size = 0, creator = 0;
        fields >> key >> id >> perms >> size >> creator;
        count += creator == getpid();
    }
    return count;
}

void roundTrip(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// A client that holds the server for itself: no other client's requests are
// done until it lets go.
class ServerGrab {
public:
    explicit ServerGrab(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        xcb_grab_server(m_connection);
        roundTrip(m_connection);
    }
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;
    ~ServerGrab() { xcb_disconnect(m_connection); }

    void release()
    {
        xcb_ungrab_server(m_connection);
        roundTrip(m_connection);
    }

private:
    xcb_connection_t* m_connection;
};

enum class Route { shared, socket };

struct Server {
    const char* name;
    std::vector<std::string> options;
    // Over TCP, where the server cannot tell who we are and refuses our
    // segment.
    bool overTcp;
    Route route;
};

void PrintTo(const Server& server, std::ostream* out) { *out << server.name; }

class X11FramesOn : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        const std::string display = (GetParam().overTcp ? "localhost" : "") + server->display();
        connection = xcb_connect(display.c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0) << display;
        window = mappedWindow(QPoint(0, 0));
        frames = X11Frames::create(connection);
        ASSERT_TRUE(frames);
    }

    [[nodiscard]] xcb_window_t mappedWindow(QPoint at) const
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t id = xcb_generate_id(connection);
        const uint32_t overrideRedirect = 1;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, screen->root, int16_t(at.x()), int16_t(at.y()),
                          uint16_t(firstSize.width()), uint16_t(firstSize.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_map_window(connection, id);
        roundTrip(connection);
        return id;
    }

    void TearDown() override
    {
        frames.reset();
        if (connection)
            xcb_disconnect(connection);
    }

    [[nodiscard]] bool shares() const { return GetParam().route == Route::shared; }

    void resize(QSize size)
    {
        const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
        xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    }

    // What the window shows, read on the connection the frames were put on,
    // so after them.
    [[nodiscard]] QImage shown(QSize size) const { return shownOn(window, size); }
    [[nodiscard]] QImage shownOn(xcb_window_t drawn, QSize size) const
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawn, 0, 0, uint16_t(size.width()),
                          uint16_t(size.height()), ~0u),
            nullptr);
        if (!reply)
            return {};
        const QImage image = colours(
            QImage(xcb_get_image_data(reply), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32));
        std::free(reply);
        return image;
    }

    // A whole first frame, put and shown.
    QImage* firstFrame()
    {
        QImage* picture = frames->next(window, firstSize, true);
        if (!picture)
            return nullptr;
        paint(*picture, picture->rect(), 0);
        frames->present(QRegion(picture->rect()));
        return picture;
    }

    std::optional<XServer> server{std::in_place, "1280x800x24", GetParam().options};
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_NONE;
    std::unique_ptr<X11Frames> frames;
};

TEST_P(X11FramesOn, EveryChangeReadsBackRight)
{
    QImage* picture = firstFrame();
    ASSERT_TRUE(picture);
    EXPECT_EQ(frames->sharesMemory(), shares());
    ASSERT_TRUE(shown(firstSize) == colours(*picture)) << "the first frame, put whole";

    const struct {
        const char* what;
        QRegion region;
    } changes[] = {
        {"a large part", QRegion(37, 21, 300, 200)},
        {"a small part, as a step of the shimmer", QRegion(5, 300, 60, 12)},
        {"a large and a small part", QRegion(0, 400, 640, 80) + QRegion(600, 3, 17, 9)},
        {"many parts, put as their bounding rectangle", [] {
             QRegion many;
             for (int i = 0; i < 40; ++i)
                 many += QRect(i * 15, i * 11, 8, 6);
             return many;
         }()},
    };
    int round = 0;
    for (const auto& change : changes) {
        picture = frames->next(window, firstSize, true);
        ASSERT_TRUE(picture) << change.what;
        EXPECT_FALSE(frames->nextIsBlank()) << change.what;
        ++round;
        for (const QRect& rect : change.region)
            paint(*picture, rect, round);
        frames->present(change.region);
        EXPECT_TRUE(shown(firstSize) == colours(*picture)) << change.what;
    }
    EXPECT_EQ(frames->sharesMemory(), shares());
}

// A new size takes a new picture, in new shared memory where there is any,
// put whole at once; the old segment is gone and no other is left behind.
TEST_P(X11FramesOn, EachSizeIsPutWholeRightAfterTheResize)
{
    ASSERT_TRUE(firstFrame());
    int round = 0;
    for (const QSize size : {QSize(900, 700), QSize(300, 200), QSize(300, 201)}) {
        resize(size);
        QImage* picture = frames->next(window, size, true);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(frames->nextIsBlank());
        EXPECT_EQ(frames->sharesMemory(), shares());
        paint(*picture, picture->rect(), ++round);
        // The frame painted only a part; what the window showed is gone.
        frames->present(QRegion(0, 0, 10, 10));
        EXPECT_TRUE(shown(size) == colours(*picture)) << size.width() << "x" << size.height();
        roundTrip(connection);
        EXPECT_EQ(ourSegments(), shares() ? 1 : 0);
    }
    frames->reset();
    roundTrip(connection);
    EXPECT_EQ(ourSegments(), 0);
}

// Each window its own frames and picture, in a segment of its own, on one
// connection; the frames of one going leave the other's as they are.
TEST_P(X11FramesOn, TwoWindowsEachShowTheirOwnFrames)
{
    const xcb_window_t second = mappedWindow(QPoint(640, 0));
    std::unique_ptr<X11Frames> secondFrames = X11Frames::create(connection);
    ASSERT_TRUE(secondFrames);
    std::pair<X11Frames*, xcb_window_t> windows[] = {{frames.get(), window}, {secondFrames.get(), second}};
    for (int round = 0; round < 3; ++round) {
        for (auto [drawer, drawn] : windows) {
            QImage* picture = drawer->next(drawn, firstSize, true);
            ASSERT_TRUE(picture);
            const QRect change = round == 0 ? picture->rect() : QRect(round * 40, round * 30, 400, 300);
            paint(*picture, change, round + (drawn == second ? 5 : 0));
            drawer->present(QRegion(change));
            EXPECT_TRUE(shownOn(drawn, firstSize) == colours(*picture)) << "round " << round;
        }
    }
    roundTrip(connection);
    EXPECT_EQ(ourSegments(), shares() ? 2 : 0);
    secondFrames.reset();
    roundTrip(connection);
    EXPECT_EQ(ourSegments(), shares() ? 1 : 0);
    QImage* picture = frames->next(window, firstSize, true);
    ASSERT_TRUE(picture);
    paint(*picture, QRect(10, 10, 300, 300), 9);
    frames->present(QRegion(10, 10, 300, 300));
    EXPECT_TRUE(shown(firstSize) == colours(*picture));
}

INSTANTIATE_TEST_SUITE_P(Servers, X11FramesOn,
                         ::testing::Values(Server{"Local", {}, false, Route::shared},
                                           Server{"WithoutSharedMemory", {"-extension", "MIT-SHM"}, false, Route::socket},
                                           Server{"OverTcp", {"-listen", "tcp"}, true, Route::socket}),
                         [](const auto& info) { return std::string(info.param.name); });

using SharedX11Frames = X11FramesOn;

// The server reads a shared put when it comes to it, which may be after the
// next frame has begun: painting then would show that frame's pixels in this
// one's place. Here the server does nothing of ours until a grab ends; the
// next frame is asked for meanwhile, and may be painted only after.
TEST_P(SharedX11Frames, TheNextFrameIsPaintedOnlyOnceTheServerHasPutTheLast)
{
    ASSERT_TRUE(firstFrame());
    ASSERT_TRUE(frames->sharesMemory());
    roundTrip(connection);

    ServerGrab grab(server->display());
    QImage* picture = frames->next(window, firstSize, true);
    paint(*picture, picture->rect(), 1);
    const QImage put = colours(*picture);
    frames->present(QRegion(picture->rect()));
    std::atomic<bool> painted = false;
    std::thread painter([&] {
        QImage* next = frames->next(window, firstSize, true);
        next->fill(Qt::black);
        painted = true;
    });
    // Done right, the painter waits however long this is: the time only
    // gives a painter that does not wait the chance to show it.
    for (int tries = 0; tries < 50 && !painted; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(painted) << "painted while the server had not put the last frame";
    grab.release();
    painter.join();
    EXPECT_TRUE(shown(firstSize) == put) << "the frame put, not the one painted after it";
}

// A copy of the picture kept while it is painted leaves the painted pixels
// in a picture of their own, out of the shared memory, whose pixels are then
// stale: the change goes through the socket, and the next frame is painted
// in shared memory again. The copy keeps what it held, through a resize too.
TEST_P(SharedX11Frames, AChangePaintedAwayFromTheSharedMemoryIsPutAllTheSame)
{
    QImage* picture = firstFrame();
    ASSERT_TRUE(picture);
    const QImage first = colours(*picture);
    picture = frames->next(window, firstSize, true);
    const QImage kept = *picture;
    paint(*picture, QRect(0, 0, 400, 300), 1);
    EXPECT_FALSE(frames->sharesMemory());
    frames->present(QRegion(0, 0, 400, 300));
    EXPECT_TRUE(shown(firstSize) == colours(*picture));

    picture = frames->next(window, firstSize, true);
    EXPECT_TRUE(frames->sharesMemory());
    paint(*picture, QRect(100, 100, 500, 300), 2);
    frames->present(QRegion(100, 100, 500, 300));
    EXPECT_TRUE(shown(firstSize) == colours(*picture));

    resize(QSize(300, 200));
    picture = frames->next(window, QSize(300, 200), true);
    ASSERT_TRUE(picture);
    paint(*picture, picture->rect(), 3);
    frames->present(QRegion(picture->rect()));
    EXPECT_TRUE(colours(kept) == first) << "the copy kept what it held";
}

// The server going away takes the connection with it: the frames neither
// hang nor crash, and the segment goes with the picture.
TEST_P(SharedX11Frames, TheServerGoingAwayLeavesNoSegmentBehind)
{
    ASSERT_TRUE(firstFrame());
    ASSERT_TRUE(frames->sharesMemory());
    server.reset();
    for (const QSize size : {firstSize, QSize(800, 600)}) {
        if (QImage* picture = frames->next(window, size, true)) {
            paint(*picture, picture->rect(), 2);
            frames->present(QRegion(picture->rect()));
        }
    }
    frames.reset();
    EXPECT_EQ(ourSegments(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, SharedX11Frames, ::testing::Values(Server{"Local", {}, false, Route::shared}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qv::test
