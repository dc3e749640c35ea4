#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace qv {

// Hears every left and right button press on the X display, whichever
// application's window it goes to, without taking the pointer from anyone:
// XInput 2's raw button events on the root windows. Only X11 reports such
// presses; under Wayland no client hears another's clicks.
class ClickMonitor final : public QAbstractNativeEventFilter {
public:
    // The X windows under the pointer at a press, from the root's child (a
    // top-level window or its window manager's frame) down to the deepest;
    // empty on the bare desktop.
    using Stack = std::vector<uint32_t>;

    // Starts listening; nothing where the platform reports no presses (not
    // X11, or an X server without XInput 2). The action runs on the main
    // thread after the event that reported the press has been handled, so
    // it may destroy the monitor.
    [[nodiscard]] static std::unique_ptr<ClickMonitor> start(std::function<void(const Stack&)> onPress);

    ClickMonitor(const ClickMonitor&) = delete;
    ClickMonitor& operator=(const ClickMonitor&) = delete;
    ~ClickMonitor() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    ClickMonitor(xcb_connection_t* connection, std::vector<uint32_t> roots, uint8_t opcode,
                 std::function<void(const Stack&)> onPress);
    void select(uint32_t mask);
    [[nodiscard]] Stack windowsUnderPointer() const;

    xcb_connection_t* m_connection;
    std::vector<uint32_t> m_roots;
    uint8_t m_opcode;
    std::function<void(const Stack&)> m_onPress;
    // Queued calls of the action end with the monitor.
    QObject m_context;
};

} // namespace qv
