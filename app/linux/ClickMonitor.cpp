#include "app/linux/ClickMonitor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace qv {

namespace {

// Raw events carry the device's own button numbers: 1 is the primary
// button and 3 the secondary one (swapped for a left hand, both count).
constexpr uint32_t primaryButton = 1;
constexpr uint32_t secondaryButton = 3;
// Deeper than any real nesting of windows; a bound against a tree that
// changes while it is walked.
constexpr size_t deepestWindow = 32;

xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::vector<uint32_t> rootWindows(xcb_connection_t* connection)
{
    std::vector<uint32_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it))
        roots.push_back(it.data->root);
    return roots;
}

} // namespace

std::unique_ptr<ClickMonitor> ClickMonitor::start(std::function<void(const Stack&)> onPress)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return nullptr;
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    if (!xinput || !xinput->present)
        return nullptr;
    return std::unique_ptr<ClickMonitor>(
        new ClickMonitor(connection, rootWindows(connection), xinput->major_opcode, std::move(onPress)));
}

ClickMonitor::ClickMonitor(xcb_connection_t* connection, std::vector<uint32_t> roots, uint8_t opcode,
                           std::function<void(const Stack&)> onPress)
    : m_connection(connection), m_roots(std::move(roots)), m_opcode(opcode), m_onPress(std::move(onPress))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
    select(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
}

ClickMonitor::~ClickMonitor()
{
    select(0);
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Qt selects its own XInput events on the root windows for all devices; this
// selection is for the master devices only, so the two never replace each
// other.
void ClickMonitor::select(uint32_t mask)
{
    struct {
        xcb_input_event_mask_t header;
        uint32_t bits;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    for (const uint32_t root : m_roots)
        xcb_input_xi_select_events(m_connection, root, 1, &selection.header);
    xcb_flush(m_connection);
}

bool ClickMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_input_raw_button_press_event_t*>(message);
    if ((event->response_type & ~0x80) != XCB_GE_GENERIC || event->extension != m_opcode ||
        event->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return false;
    if (event->detail == primaryButton || event->detail == secondaryButton) {
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                const Stack stack = windowsUnderPointer();
                // The action may end the monitor: nothing of it is used after.
                const auto onPress = m_onPress;
                onPress(stack);
            },
            Qt::QueuedConnection);
    }
    return false; // Qt sees the event as before
}

// Raw events name no window, so the pointer is asked where it is, which is
// where it pressed but for a move within the moment since.
ClickMonitor::Stack ClickMonitor::windowsUnderPointer() const
{
    Stack stack;
    for (const uint32_t root : m_roots) {
        xcb_window_t window = root;
        while (stack.size() < deepestWindow) {
            xcb_query_pointer_reply_t* pointer =
                xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, window), nullptr);
            const bool here = pointer && pointer->same_screen;
            const xcb_window_t child = here ? pointer->child : XCB_NONE;
            free(pointer);
            if (!here || child == XCB_NONE)
                break;
            stack.push_back(child);
            window = child;
        }
        if (!stack.empty())
            break;
    }
    return stack;
}

} // namespace qv
