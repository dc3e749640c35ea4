#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <memory>
#include <string>

#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace qv {

// A picture in memory the X server shares with us (MIT-SHM), so that a large
// part of it is put on a window by a request of a few bytes: its pixels pass
// through no socket, and the server copies them once. The server reads them
// when it comes to the request, some time after it is sent: whoever paints
// the picture again waits for it first (`X11Frames` does).
class X11SharedMemory {
public:
    // Whether the server offers the extension at all (a remote one may, and
    // still fail to attach: `attach` tells).
    [[nodiscard]] static bool offeredBy(xcb_connection_t* connection);
    // Pixels for a picture of `size` the server has attached, read-only;
    // null where they cannot be made or attached, with the cause in `failure`.
    [[nodiscard]] static std::unique_ptr<X11SharedMemory> attach(xcb_connection_t* connection, QSize size,
                                                                 std::string& failure);
    X11SharedMemory(const X11SharedMemory&) = delete;
    X11SharedMemory& operator=(const X11SharedMemory&) = delete;
    // Detached by the server; here once the last picture over the pixels
    // goes too. The segment was marked for removal as soon as the server had
    // it, so that it goes with the last of us to let go of it, even where
    // this process or the server dies first.
    ~X11SharedMemory();

    // A picture over the shared pixels, which keeps them mapped while it or
    // a copy lives. Painted while a copy lives, it takes pixels of its own:
    // `holds` tells it no longer lies here.
    [[nodiscard]] QImage picture(QImage::Format format) const;
    [[nodiscard]] bool holds(const QImage& picture) const { return picture.constBits() == m_address; }
    // Asks the server to copy `rect` of the pixels onto `drawable` at the
    // same place.
    void put(xcb_drawable_t drawable, xcb_gcontext_t context, uint8_t depth, const QRect& rect) const;

private:
    X11SharedMemory(xcb_connection_t* connection, QSize size, uchar* address, xcb_shm_seg_t segment);

    xcb_connection_t* m_connection;
    QSize m_size;
    uchar* m_address;
    // Unmapped when this and every picture over it are gone.
    std::shared_ptr<uchar> m_mapping;
    xcb_shm_seg_t m_segment;
};

} // namespace qv
