#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "scene/qt/window/X11SharedMemory.h"

#include <xcb/sync.h>
#include <xcb/xcb.h>

namespace qv {

// A window's pictures on an X server, drawn into one picture of our own that
// stays whole between frames: the renderer paints only what changed into it,
// and only that is put on the window, with plain PutImage requests that ask
// for no reply. Qt's backing store waits on the server before each frame (a
// round trip, so that it may reuse its shared memory) and hands over the
// frame through more of its own machinery; a shimmer step here is one small
// request. The X server keeps no copy of what a window shows, so what it
// lost (an expose) is put again from the kept picture.
//
// Where the server is local, the picture lies in memory it shares, and the
// parts of a large change (a frame of Qt Quick's) go as requests of a few bytes;
// the server reads it later, so the next frame waits for its reply to a
// request sent right behind, which has long come by then. Small parts (the
// shimmer's steps) still go through the socket, with no reply to wait on.
class X11Frames {
public:
    // Null where the server's pixels are not laid out as a 32-bit picture in
    // this machine's byte order (then Qt's own path draws the window).
    [[nodiscard]] static std::unique_ptr<X11Frames> create(xcb_connection_t* connection);
    explicit X11Frames(xcb_connection_t* connection);
    X11Frames(const X11Frames&) = delete;
    X11Frames& operator=(const X11Frames&) = delete;
    ~X11Frames();

    // The picture to draw the next frame into, `size` pixels, holding the
    // last frame unless its size or format changed; null when the window
    // cannot be drawn on.
    [[nodiscard]] QImage* next(xcb_window_t window, QSize size, bool opaque);
    // Whether the picture `next` gave holds nothing of the last frame, so
    // that the whole of it is to be painted.
    [[nodiscard]] bool nextIsBlank() const { return m_blank; }
    // Puts what was painted (in pixels) on the window, with what the window
    // lost since the last frame.
    void present(const QRegion& painted);
    // The server dropped what the window showed (it was covered, unmapped or
    // resized): the next frame puts the whole picture again.
    void exposed() { m_putWhole = true; }
    // The window is going: its graphics context and picture go with it.
    void reset();
    // Whether the picture `next` gave lies in memory shared with the server.
    [[nodiscard]] bool sharesMemory() const { return m_shared && m_shared->holds(m_picture); }

    // A window manager resizing `window` asks first to be told when the new
    // size is drawn (_NET_WM_SYNC_REQUEST, which Qt offers on its windows)
    // and holds back what the window shows until then: whether `event` is
    // that request, to be answered after the next frame is put. Qt answers
    // only from its own backing store, which this window does not use.
    bool takeSyncRequest(const xcb_generic_event_t* event, xcb_window_t window);

private:
    [[nodiscard]] bool bind(xcb_window_t window);
    [[nodiscard]] bool makePicture(QSize size, QImage::Format format);
    void returnToSharedMemory();
    void answerSyncRequest();
    void put(const QRect& rect);
    void waitForSharedPuts();
    void reportFailure(const char* what);
    void reportUnshared(const std::string& why);

    xcb_connection_t* m_connection;
    size_t m_mostBytes;
    xcb_window_t m_window = XCB_NONE;
    xcb_gcontext_t m_context = XCB_NONE;
    uint8_t m_depth = 0;
    bool m_usable = false;
    // Where memory is shared, m_picture is the shared one's.
    std::unique_ptr<X11SharedMemory> m_shared;
    bool m_sharing;
    // The reply that says the server has done the shared puts sent before.
    std::optional<xcb_get_input_focus_cookie_t> m_sharedPutsDone;
    QImage m_picture;
    bool m_blank = true;
    bool m_putWhole = true;
    // Rows of a part of the picture gathered for one put, never cleared.
    std::unique_ptr<uchar[]> m_rows;
    size_t m_rowsBytes = 0;
    bool m_failureReported = false;
    bool m_unsharedReported = false;
    xcb_atom_t m_protocolsAtom = XCB_NONE;
    xcb_atom_t m_syncRequestAtom = XCB_NONE;
    xcb_atom_t m_syncCounterAtom = XCB_NONE;
    // The window's counter, which the window manager waits on; none where
    // the server lacks the extension.
    xcb_sync_counter_t m_syncCounter = XCB_NONE;
    std::optional<uint64_t> m_syncValue;
};

} // namespace qv
