#include "scene/qt/window/X11SharedMemory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace qv {

namespace {

constexpr int bytesPerPixel = 4;

// Creates a private segment of `bytes` and maps it, or says why not; the
// segment is marked for removal on failure.
uchar* mappedSegment(size_t bytes, int& id, std::string& failure)
{
    id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        failure = fmt::format("cannot make a shared segment of {} bytes: {}", bytes, std::strerror(errno));
        return nullptr;
    }
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        failure = fmt::format("cannot map a shared segment: {}", std::strerror(errno));
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    return static_cast<uchar*>(address);
}

// Whether the server attached segment `id` as `segment`; it needs the
// segment to exist until then.
bool attachedByServer(xcb_connection_t* connection, xcb_shm_seg_t segment, int id, std::string& failure)
{
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, static_cast<uint32_t>(id), 1));
    if (!error)
        return true;
    failure = fmt::format("the X server cannot attach our shared memory (error {})", error->error_code);
    std::free(error);
    return false;
}

} // namespace

bool X11SharedMemory::offeredBy(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    return extension && extension->present;
}

std::unique_ptr<X11SharedMemory> X11SharedMemory::attach(xcb_connection_t* connection, QSize size,
                                                         std::string& failure)
{
    const auto bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * bytesPerPixel;
    int id = -1;
    uchar* address = mappedSegment(bytes, id, failure);
    if (!address)
        return nullptr;
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    const bool attached = attachedByServer(connection, segment, id, failure);
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(address);
        return nullptr;
    }
    return std::unique_ptr<X11SharedMemory>(new X11SharedMemory(connection, size, address, segment));
}

X11SharedMemory::X11SharedMemory(xcb_connection_t* connection, QSize size, uchar* address, xcb_shm_seg_t segment)
    : m_connection(connection), m_size(size), m_address(address), m_mapping(address, [](uchar* mapped) {
          shmdt(mapped);
      }),
      m_segment(segment)
{
}

X11SharedMemory::~X11SharedMemory()
{
    // The server detaches after every put sent before, from a mapping of its
    // own.
    xcb_shm_detach(m_connection, m_segment);
    xcb_flush(m_connection);
}

QImage X11SharedMemory::picture(QImage::Format format) const
{
    auto* keptMapped = new std::shared_ptr<uchar>(m_mapping);
    return QImage(
        m_address, m_size.width(), m_size.height(), m_size.width() * bytesPerPixel, format,
        [](void* mapping) { delete static_cast<std::shared_ptr<uchar>*>(mapping); }, keptMapped);
}

void X11SharedMemory::put(xcb_drawable_t drawable, xcb_gcontext_t context, uint8_t depth, const QRect& rect) const
{
    xcb_shm_put_image(m_connection, drawable, context, static_cast<uint16_t>(m_size.width()),
                      static_cast<uint16_t>(m_size.height()), static_cast<uint16_t>(rect.left()),
                      static_cast<uint16_t>(rect.top()), static_cast<uint16_t>(rect.width()),
                      static_cast<uint16_t>(rect.height()), static_cast<int16_t>(rect.left()),
                      static_cast<int16_t>(rect.top()), depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
}

} // namespace qv
