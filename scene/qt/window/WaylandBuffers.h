#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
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
// and only that is copied into it from the picture last shown, less what the
// new frame paints over anyway; a toolkit that copies the whole picture each
// time costs a full screen's copy per frame. An animation paints the same
// region frame after frame, so that most of what a buffer lags by is painted
// again: the copy waits until the frame is drawn and knows what it painted.
//
// Every message from the compositor wakes the toolkit's two event threads and
// the main thread, which costs more than a small frame's drawing. Which queue
// a buffer's events land on changes nothing there: both threads wait on the
// one socket, and the default queue's thread hands every read to the main
// thread, whatever it held. What counts is how many messages come. A frame
// shown brings the release of the buffer before it (weston lets the old one
// go as soon as the new one is committed); asking, besides, to be
// told when the compositor shows it would bring a second message per frame.
// So that is asked only when it matters: when frames come faster than a
// compositor shows them, and now and then, because a compositor that no
// longer shows the window stops answering, and the window then stops drawing.
class WaylandBuffers {
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    // Null when the display offers no shared memory.
    [[nodiscard]] static std::unique_ptr<WaylandBuffers> create(wl_display* display);
    WaylandBuffers(wl_display* display, wl_shm* shm);
    WaylandBuffers(const WaylandBuffers&) = delete;
    WaylandBuffers& operator=(const WaylandBuffers&) = delete;
    ~WaylandBuffers();

    // The picture to draw the next frame into, `size` pixels; null while the
    // compositor still reads every buffer there may be. Until `catchUp` it
    // may lag behind the picture last shown: the frame's drawing paints each
    // pixel it touches whole (as Qt Quick's software renderer paints its
    // dirty region, background first) and reads none it has not painted.
    [[nodiscard]] QImage* next(QSize size, bool opaque);
    // Whether the picture `next` gave holds nothing of the last one shown, so
    // that the whole of it is to be painted.
    [[nodiscard]] bool nextIsBlank() const { return m_nextBlank; }
    // Brings the picture `next` gave up to the one last shown, except where
    // the frame painted every pixel anew (`repainted`, in pixels). Before
    // anything reads the picture outside what was painted; `present` does it
    // with what it is told was painted, if not done before.
    void catchUp(const QRegion& repainted);
    // Shows the picture `next` gave on `surface`; `painted` (in pixels) is
    // what changed since the picture before. Nothing is sent when nothing
    // changed.
    void present(wl_surface* surface, const QRegion& painted, int scale);
    // Once asked, until the compositor asks for the next frame, none is
    // drawn: it would not be seen.
    [[nodiscard]] bool waitingForFrame() const { return m_frameCallback != nullptr; }
    // Whether the last frame presented asked the compositor to say when it
    // shows it.
    [[nodiscard]] bool lastFrameAsked() const { return m_lastFrameAsked; }
    // The surface is going: every buffer and the frame request go with it.
    void reset();
    // Called when a buffer comes free or the compositor asks for the next frame.
    void setOnReady(std::function<void()> ready) { m_onReady = std::move(ready); }
    // The clock frames are paced by; the steady clock unless told.
    void setClock(Now now) { m_now = std::move(now); }

private:
    struct Buffer;
    static void released(void* data, wl_buffer* buffer);
    static void frameDone(void* data, wl_callback* callback, uint32_t time);
    [[nodiscard]] Buffer* freeBuffer(QSize size, QImage::Format format);
    void dropUnusable(QSize size, QImage::Format format);
    [[nodiscard]] bool fitsFront(const Buffer& buffer) const;
    void reportFailure(const char* what, QSize size);
    void ready();
    [[nodiscard]] bool askForFrame();

    wl_display* m_display;
    wl_shm* m_shm;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    Buffer* m_front = nullptr;
    Buffer* m_next = nullptr;
    bool m_nextBlank = true;
    // Whether m_next holds the picture last shown, where not painted since.
    bool m_caughtUp = true;
    wl_callback* m_frameCallback = nullptr;
    Now m_now = [] { return std::chrono::steady_clock::now(); };
    std::optional<std::chrono::steady_clock::time_point> m_lastPresented;
    std::optional<std::chrono::steady_clock::time_point> m_lastAsked;
    bool m_lastFrameAsked = false;
    std::function<void()> m_onReady;
    bool m_failureReported = false;
};

} // namespace qv
