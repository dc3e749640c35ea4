#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_callback;
struct wl_display;
struct wl_shm;
struct wl_surface;

namespace qv {

// A window's pictures on its Wayland surface, in shared-memory buffers of our
// own. A compositor may go on reading the buffer last shown until the next
// one comes (weston's pixman renderer does), so drawing alternates between
// buffers. Each buffer keeps the region painted since it was last drawn into,
// and only that is copied into it from the picture last shown before the
// renderer paints what changed; a toolkit that copies the whole picture each
// time costs a full screen's copy per frame.
class WaylandBuffers {
public:
    // Null when the display offers no shared memory.
    [[nodiscard]] static std::unique_ptr<WaylandBuffers> create(wl_display* display);
    WaylandBuffers(wl_display* display, wl_shm* shm);
    WaylandBuffers(const WaylandBuffers&) = delete;
    WaylandBuffers& operator=(const WaylandBuffers&) = delete;
    ~WaylandBuffers();

    // The picture to draw the next frame into, `size` pixels, holding the
    // picture last shown where it has one; null while the compositor still
    // reads every buffer there may be.
    [[nodiscard]] QImage* next(QSize size, bool opaque);
    // Whether the picture `next` gave holds nothing of the last one shown, so
    // that the whole of it is to be painted.
    [[nodiscard]] bool nextIsBlank() const { return m_nextBlank; }
    // Shows the picture `next` gave on `surface`; `painted` (in pixels) is
    // what changed since the picture before. Nothing is sent when nothing
    // changed.
    void present(wl_surface* surface, const QRegion& painted, int scale);
    // Until the compositor asks for the next frame, none is drawn: it would
    // not be seen.
    [[nodiscard]] bool waitingForFrame() const { return m_frameCallback != nullptr; }
    // The surface is going: every buffer and the frame request go with it.
    void reset();
    // Called when a buffer comes free or the compositor asks for the next frame.
    void setOnReady(std::function<void()> ready) { m_onReady = std::move(ready); }

private:
    struct Buffer;
    static void released(void* data, wl_buffer* buffer);
    static void frameDone(void* data, wl_callback* callback, uint32_t time);
    [[nodiscard]] Buffer* freeBuffer(QSize size, QImage::Format format);
    void dropUnusable(QSize size, QImage::Format format);
    void catchUp(Buffer& buffer);
    void reportFailure(const char* what, QSize size);
    void ready();

    wl_display* m_display;
    wl_shm* m_shm;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    Buffer* m_front = nullptr;
    Buffer* m_next = nullptr;
    bool m_nextBlank = true;
    wl_callback* m_frameCallback = nullptr;
    std::function<void()> m_onReady;
    bool m_failureReported = false;
};

} // namespace qv
