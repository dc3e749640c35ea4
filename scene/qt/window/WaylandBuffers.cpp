#include "scene/qt/window/WaylandBuffers.h"

#include "core/sys/ALog.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv {

namespace {

// Two buffers are enough where the compositor gives the last one back when
// the next comes; a third covers one that lets it go later.
constexpr size_t mostBuffers = 3;

// A frame this soon after the one before waits for the compositor to show
// that one: the window animates near a compositor's pace (a 60 Hz output
// shows a frame each 17 ms), and would otherwise draw frames never seen.
constexpr auto closeFrames = std::chrono::milliseconds(25);
// Frames further apart are shown without waiting, but the compositor is still
// asked this often whether it shows them: one that does not answer (the
// window is not seen) stops the drawing within this time.
constexpr auto mostUnasked = std::chrono::seconds(1);

// Past this many rectangles, a region still to be copied is copied as its
// bounding rectangle: fewer, longer rows.
constexpr int mostStaleRects = 32;

int ftruncateRetrying(int fd, off_t size)
{
    int result = 0;
    do {
        result = ftruncate(fd, size);
    } while (result < 0 && errno == EINTR);
    return result;
}

void copyRegion(const QImage& from, QImage& to, const QRegion& region)
{
    const QRect bounds = to.rect().intersected(from.rect());
    const auto bytesPerPixel = static_cast<size_t>(to.depth() / 8);
    for (const QRect& dirty : region) {
        const QRect rect = dirty.intersected(bounds);
        if (rect.isEmpty())
            continue;
        const size_t rowBytes = static_cast<size_t>(rect.width()) * bytesPerPixel;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::memcpy(to.scanLine(y) + rect.left() * bytesPerPixel, from.constScanLine(y) + rect.left() * bytesPerPixel,
                        rowBytes);
    }
}

void registryGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* shm = static_cast<wl_shm**>(data);
    if (!*shm && std::strcmp(interface, wl_shm_interface.name) == 0)
        *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void registryGlobalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{registryGlobal, registryGlobalRemoved};

} // namespace

struct WaylandBuffers::Buffer {
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer()
    {
        if (handle)
            wl_buffer_destroy(handle);
        if (memory != MAP_FAILED)
            munmap(memory, bytes);
    }

    WaylandBuffers* owner = nullptr;
    wl_buffer* handle = nullptr;
    void* memory = MAP_FAILED;
    size_t bytes = 0;
    QImage image;
    // Read by the compositor: not to be drawn into until it says otherwise.
    bool busy = false;
    // Holds no picture yet.
    bool blank = true;
    // Painted into the pictures shown since this one was last drawn.
    QRegion stale;
};

std::unique_ptr<WaylandBuffers> WaylandBuffers::create(wl_display* display)
{
    if (!display)
        return nullptr;
    // The shared-memory global is found on a queue of our own, so that the
    // toolkit's dispatching never sees the registry; the buffers' events then
    // come on the display's main queue, which the toolkit dispatches on this
    // thread.
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_shm* shm = nullptr;
    wl_registry_add_listener(registry, &registryListener, &shm);
    const int answered = wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
    if (shm)
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(shm), nullptr);
    wl_event_queue_destroy(queue);
    if (answered < 0 || !shm) {
        if (shm)
            wl_shm_destroy(shm);
        return nullptr;
    }
    return std::make_unique<WaylandBuffers>(display, shm);
}

WaylandBuffers::WaylandBuffers(wl_display* display, wl_shm* shm) : m_display(display), m_shm(shm) {}

WaylandBuffers::~WaylandBuffers()
{
    reset();
    wl_shm_destroy(m_shm);
}

void WaylandBuffers::reset()
{
    if (m_frameCallback)
        wl_callback_destroy(m_frameCallback);
    m_frameCallback = nullptr;
    m_front = nullptr;
    m_next = nullptr;
    m_buffers.clear();
    m_lastPresented.reset();
    m_lastAsked.reset();
    m_lastFrameAsked = false;
}

QImage* WaylandBuffers::next(QSize size, bool opaque)
{
    const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    dropUnusable(size, format);
    m_next = freeBuffer(size, format);
    if (!m_next)
        return nullptr;
    m_nextBlank = m_next != m_front && !fitsFront(*m_next);
    m_caughtUp = m_next == m_front || m_nextBlank;
    return &m_next->image;
}

bool WaylandBuffers::fitsFront(const Buffer& buffer) const
{
    return m_front && m_front->image.size() == buffer.image.size() && m_front->image.format() == buffer.image.format();
}

void WaylandBuffers::dropUnusable(QSize size, QImage::Format format)
{
    std::erase_if(m_buffers, [&](const std::unique_ptr<Buffer>& buffer) {
        if (buffer->busy || (buffer->image.size() == size && buffer->image.format() == format))
            return false;
        if (buffer.get() == m_front)
            m_front = nullptr;
        return true;
    });
}

WaylandBuffers::Buffer* WaylandBuffers::freeBuffer(QSize size, QImage::Format format)
{
    // The picture last shown, when the compositor has let it go, needs nothing.
    if (m_front && !m_front->busy && m_front->image.size() == size && m_front->image.format() == format)
        return m_front;
    for (const auto& buffer : m_buffers) {
        if (!buffer->busy && buffer->image.size() == size && buffer->image.format() == format)
            return buffer.get();
    }
    if (m_buffers.size() >= mostBuffers || size.isEmpty())
        return nullptr;

    auto buffer = std::make_unique<Buffer>();
    buffer->owner = this;
    const int stride = size.width() * 4;
    buffer->bytes = static_cast<size_t>(stride) * static_cast<size_t>(size.height());
    const int fd = memfd_create("quorvalent-scene", MFD_CLOEXEC);
    if (fd < 0 || ftruncateRetrying(fd, static_cast<off_t>(buffer->bytes)) < 0) {
        reportFailure("make", size);
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    buffer->memory = mmap(nullptr, buffer->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (buffer->memory == MAP_FAILED) {
        reportFailure("map", size);
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, static_cast<int32_t>(buffer->bytes));
    buffer->handle = wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride,
                                               format == QImage::Format_RGB32 ? WL_SHM_FORMAT_XRGB8888
                                                                              : WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener{released};
    wl_buffer_add_listener(buffer->handle, &listener, buffer.get());
    buffer->image = QImage(static_cast<uchar*>(buffer->memory), size.width(), size.height(), stride, format);
    m_buffers.push_back(std::move(buffer));
    return m_buffers.back().get();
}

// Said once: the window asks again on every change.
void WaylandBuffers::reportFailure(const char* what, QSize size)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    ALog::app.error("Cannot {} a {}×{} picture buffer for the scene: {}", what, size.width(), size.height(),
                    std::strerror(errno));
}

void WaylandBuffers::catchUp(const QRegion& repainted)
{
    if (!m_next || m_caughtUp)
        return;
    m_caughtUp = true;
    Buffer& buffer = *m_next;
    copyRegion(m_front->image, buffer.image, (buffer.blank ? QRegion(buffer.image.rect()) : buffer.stale) - repainted);
    buffer.blank = false;
    buffer.stale = QRegion();
}

void WaylandBuffers::present(wl_surface* surface, const QRegion& painted, int scale)
{
    if (!m_next)
        return;
    catchUp(painted);
    // Nothing changed: the picture on screen stays, and the buffer drawn
    // into, the same as it, stays free for the next frame.
    if (painted.isEmpty()) {
        m_next = nullptr;
        return;
    }
    for (const auto& buffer : m_buffers) {
        if (buffer.get() == m_next)
            continue;
        buffer->stale += painted;
        if (buffer->stale.rectCount() > mostStaleRects)
            buffer->stale = buffer->stale.boundingRect();
    }
    m_next->blank = false;
    m_next->stale = QRegion();

    wl_surface_attach(surface, m_next->handle, 0, 0);
    const bool inPixels = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >=
                          WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
    for (const QRect& rect : painted) {
        if (inPixels) {
            wl_surface_damage_buffer(surface, rect.x(), rect.y(), rect.width(), rect.height());
        } else {
            const QRect logical(rect.x() / scale, rect.y() / scale, (rect.right() / scale) - rect.x() / scale + 1,
                                (rect.bottom() / scale) - rect.y() / scale + 1);
            wl_surface_damage(surface, logical.x(), logical.y(), logical.width(), logical.height());
        }
    }
    m_lastFrameAsked = askForFrame();
    if (m_lastFrameAsked) {
        static const wl_callback_listener frameListener{frameDone};
        if (m_frameCallback)
            wl_callback_destroy(m_frameCallback);
        m_frameCallback = wl_surface_frame(surface);
        wl_callback_add_listener(m_frameCallback, &frameListener, this);
    }
    wl_surface_commit(surface);
    wl_display_flush(m_display);
    m_next->busy = true;
    m_front = m_next;
    m_next = nullptr;
}

bool WaylandBuffers::askForFrame()
{
    const auto now = m_now();
    const bool close = m_lastPresented && now - *m_lastPresented < closeFrames;
    const bool overdue = !m_lastAsked || now - *m_lastAsked >= mostUnasked;
    m_lastPresented = now;
    if (close || overdue)
        m_lastAsked = now;
    return close || overdue;
}

void WaylandBuffers::released(void* data, wl_buffer*)
{
    auto* buffer = static_cast<Buffer*>(data);
    buffer->busy = false;
    buffer->owner->ready();
}

void WaylandBuffers::frameDone(void* data, wl_callback* callback, uint32_t)
{
    auto* buffers = static_cast<WaylandBuffers*>(data);
    wl_callback_destroy(callback);
    buffers->m_frameCallback = nullptr;
    buffers->ready();
}

void WaylandBuffers::ready()
{
    if (m_onReady)
        m_onReady();
}

} // namespace qv
