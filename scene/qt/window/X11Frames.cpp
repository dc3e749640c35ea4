#include "scene/qt/window/X11Frames.h"

#include "core/sys/ALog.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace qv {

namespace {

constexpr int bytesPerPixel = 4;

// A request's own fields, ahead of its pixels.
constexpr size_t putImageHeader = 32;

// Past this, a put is split by rows, so that one large change does not hold
// the connection for the whole of a full-screen picture at once.
constexpr size_t mostBytesPerPut = 4 * 1024 * 1024;

// From this size on, what a frame painted is put from shared memory, each
// part a request of a few bytes, with the one reply to wait on; below it (a
// shimmer's step) the pixels cost less through the socket than the reply.
constexpr size_t leastSharedPutBytes = 64 * 1024;

// Past this many rectangles, what is put is their bounding rectangle: fewer,
// longer rows.
constexpr int mostPutRects = 32;

size_t bytesIn(const QRegion& region)
{
    size_t bytes = 0;
    for (const QRect& rect : region)
        bytes += static_cast<size_t>(rect.width()) * static_cast<size_t>(rect.height()) * bytesPerPixel;
    return bytes;
}

bool hostOrder(const xcb_setup_t* setup)
{
    const uint8_t host = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    return setup->image_byte_order == host;
}

// Pixels of `depth` take 32 bits each, as a QImage's do.
bool wholeWords(const xcb_setup_t* setup, uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
    }
    return false;
}

// Red, green and blue in the bytes a QImage keeps them in.
bool rgbInOrder(const xcb_setup_t* setup, xcb_visualid_t visual)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths)) {
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
                if (visuals.data->visual_id == visual)
                    return visuals.data->red_mask == 0xff0000 && visuals.data->green_mask == 0xff00 &&
                           visuals.data->blue_mask == 0xff;
            }
        }
    }
    return false;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The counter Qt made for the window, or none.
xcb_sync_counter_t syncCounterOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    if (property == XCB_NONE)
        return XCB_NONE;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    xcb_sync_counter_t counter = XCB_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&counter, xcb_get_property_value(reply), sizeof counter);
    std::free(reply);
    return counter;
}

} // namespace

std::unique_ptr<X11Frames> X11Frames::create(xcb_connection_t* connection)
{
    if (!connection || xcb_connection_has_error(connection))
        return nullptr;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto screens = xcb_setup_roots_iterator(setup);
    if (!screens.rem || !hostOrder(setup) || !wholeWords(setup, 24) || !rgbInOrder(setup, screens.data->root_visual))
        return nullptr;
    return std::make_unique<X11Frames>(connection);
}

X11Frames::X11Frames(xcb_connection_t* connection)
    : m_connection(connection),
      m_mostBytes(std::min(static_cast<size_t>(xcb_get_maximum_request_length(connection)) * 4, mostBytesPerPut) -
                  putImageHeader),
      m_sharing(X11SharedMemory::offeredBy(connection)),
      m_protocolsAtom(atomNamed(connection, "WM_PROTOCOLS")),
      m_syncRequestAtom(atomNamed(connection, "_NET_WM_SYNC_REQUEST")),
      m_syncCounterAtom(atomNamed(connection, "_NET_WM_SYNC_REQUEST_COUNTER"))
{
}

X11Frames::~X11Frames() { reset(); }

void X11Frames::reset()
{
    if (m_sharedPutsDone)
        xcb_discard_reply(m_connection, m_sharedPutsDone->sequence);
    m_sharedPutsDone.reset();
    m_picture = QImage();
    m_shared.reset();
    if (m_context != XCB_NONE) {
        xcb_free_gc(m_connection, m_context);
        xcb_flush(m_connection);
    }
    m_context = XCB_NONE;
    m_window = XCB_NONE;
    m_usable = false;
    m_blank = true;
    m_putWhole = true;
    m_syncCounter = XCB_NONE;
}

// The window's depth and visual, asked once for each window; a picture of
// another layout could not be put as it is.
bool X11Frames::bind(xcb_window_t window)
{
    if (window == m_window)
        return m_usable;
    reset();
    m_window = window;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    if (geometry && attributes) {
        m_depth = geometry->depth;
        m_usable = (m_depth == 24 || m_depth == 32) && wholeWords(setup, m_depth) && rgbInOrder(setup, attributes->visual);
    }
    std::free(geometry);
    std::free(attributes);
    if (!m_usable) {
        reportFailure("its pixels are laid out otherwise, so the preview will not be drawn on this display");
        return false;
    }
    if (!m_sharing)
        reportUnshared("the X server offers no shared memory");
    m_syncCounter = syncCounterOf(m_connection, window, m_syncCounterAtom);
    m_context = xcb_generate_id(m_connection);
    const uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_context, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    return true;
}

QImage* X11Frames::next(xcb_window_t window, QSize size, bool opaque)
{
    if (window == XCB_NONE || size.isEmpty() || !bind(window))
        return nullptr;
    waitForSharedPuts();
    const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    m_blank = m_picture.size() != size || m_picture.format() != format;
    if (m_blank && !makePicture(size, format))
        return nullptr;
    if (!m_blank)
        returnToSharedMemory();
    return &m_picture;
}

// A painter that copied the picture left it out of the shared memory; it goes
// back, or every frame after would go through the socket. The copy still
// lies in the old segment: the picture takes a new one.
void X11Frames::returnToSharedMemory()
{
    if (!m_shared || m_shared->holds(m_picture))
        return;
    const QImage painted = std::move(m_picture);
    const bool putWhole = m_putWhole;
    if (!makePicture(painted.size(), painted.format())) {
        m_picture = painted;
        return;
    }
    std::memcpy(m_picture.bits(), painted.constBits(), static_cast<size_t>(painted.sizeInBytes()));
    m_putWhole = putWhole;
}

// In new shared memory where the server can attach it, the old segment
// going; else on the heap, for good.
bool X11Frames::makePicture(QSize size, QImage::Format format)
{
    m_picture = QImage();
    m_shared.reset();
    m_putWhole = true;
    if (m_sharing) {
        std::string failure;
        m_shared = X11SharedMemory::attach(m_connection, size, failure);
        if (m_shared) {
            m_picture = m_shared->picture(format);
            return true;
        }
        m_sharing = false;
        reportUnshared(failure);
    }
    m_picture = QImage(size, format);
    if (m_picture.isNull()) {
        reportFailure("its picture cannot be made");
        return false;
    }
    return true;
}

// The server may still be reading the shared picture for the puts of the last
// frame: it has done them once it answers a request sent after them.
void X11Frames::waitForSharedPuts()
{
    if (!m_sharedPutsDone)
        return;
    std::free(xcb_get_input_focus_reply(m_connection, *m_sharedPutsDone, nullptr));
    m_sharedPutsDone.reset();
}

void X11Frames::present(const QRegion& painted)
{
    if (m_context == XCB_NONE || m_picture.isNull())
        return;
    QRegion shown = m_putWhole ? QRegion(m_picture.rect()) : painted.intersected(m_picture.rect());
    if (shown.rectCount() > mostPutRects)
        shown = shown.boundingRect();
    // A painter that copied the picture away from the shared pixels leaves
    // them stale: the socket then carries what was painted.
    if (sharesMemory() && bytesIn(shown) >= leastSharedPutBytes) {
        for (const QRect& rect : shown)
            m_shared->put(m_window, m_context, m_depth, rect);
        m_sharedPutsDone = xcb_get_input_focus(m_connection);
    } else {
        for (const QRect& rect : shown)
            put(rect);
    }
    m_putWhole = false;
    answerSyncRequest();
    xcb_flush(m_connection);
}

bool X11Frames::takeSyncRequest(const xcb_generic_event_t* event, xcb_window_t window)
{
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE || m_syncRequestAtom == XCB_NONE)
        return false;
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (message->window != window || message->format != 32 || message->type != m_protocolsAtom ||
        message->data.data32[0] != m_syncRequestAtom)
        return false;
    m_syncValue = static_cast<uint64_t>(message->data.data32[3]) << 32 | message->data.data32[2];
    return true;
}

// Set after the frame's pixels, on the same connection: the window manager
// sees the counter only once the server has them.
void X11Frames::answerSyncRequest()
{
    if (!m_syncValue || m_syncCounter == XCB_NONE)
        return;
    const xcb_sync_int64_t value{static_cast<int32_t>(*m_syncValue >> 32), static_cast<uint32_t>(*m_syncValue)};
    xcb_sync_set_counter(m_connection, m_syncCounter, value);
    m_syncValue.reset();
}

void X11Frames::put(const QRect& rect)
{
    const auto rowBytes = static_cast<size_t>(rect.width()) * bytesPerPixel;
    const int rowsPerPut = static_cast<int>(std::max<size_t>(1, m_mostBytes / rowBytes));
    // Whole rows lie one after another in the picture; a part of each is
    // gathered first.
    const bool wholeRows = rect.width() == m_picture.width();
    for (int top = rect.top(); top <= rect.bottom(); top += rowsPerPut) {
        const int rows = std::min(rowsPerPut, rect.bottom() + 1 - top);
        const uchar* data = m_picture.constScanLine(top);
        if (!wholeRows) {
            const size_t bytes = rowBytes * static_cast<size_t>(rows);
            if (bytes > m_rowsBytes) {
                m_rows = std::make_unique_for_overwrite<uchar[]>(bytes);
                m_rowsBytes = bytes;
            }
            for (int row = 0; row < rows; ++row)
                std::memcpy(m_rows.get() + rowBytes * static_cast<size_t>(row),
                            m_picture.constScanLine(top + row) + rect.left() * bytesPerPixel, rowBytes);
            data = m_rows.get();
        }
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, m_context, static_cast<uint16_t>(rect.width()),
                      static_cast<uint16_t>(rows), static_cast<int16_t>(rect.left()), static_cast<int16_t>(top), 0,
                      m_depth, static_cast<uint32_t>(rowBytes * static_cast<size_t>(rows)), data);
    }
}

// Said once: the frames still show, only dearer.
void X11Frames::reportUnshared(const std::string& why)
{
    if (m_unsharedReported)
        return;
    m_unsharedReported = true;
    ALog::app.info("The scene's frames go through the X server's socket: {}", why);
}

// Said once: the window asks again on every change.
void X11Frames::reportFailure(const char* what)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    ALog::app.error("Cannot draw the scene on its X window: {}", what);
}

} // namespace qv
