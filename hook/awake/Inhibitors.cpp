#include "hook/awake/Inhibitors.h"

#include <chrono>
#include <fcntl.h>

namespace qv {

namespace {

constexpr const char* who = "Quorvalent";
constexpr const char* why = "Coding agents are working";
constexpr uint64_t releaseTimeoutUs = 500'000;

BusPtr attachedBus(int (*open)(sd_bus**), sd_event* loop)
{
    sd_bus* bus = nullptr;
    if (open(&bus) < 0)
        return nullptr;
    BusPtr owned(bus);
    if (sd_bus_attach_event(bus, loop, SD_EVENT_PRIORITY_NORMAL) < 0)
        return nullptr;
    return owned;
}

} // namespace

void BusDeleter::operator()(sd_bus* bus) const
{
    sd_bus_flush_close_unref(bus);
}

void EventDeleter::operator()(sd_event* event) const
{
    sd_event_unref(event);
}

void SlotDeleter::operator()(sd_bus_slot* slot) const
{
    sd_bus_slot_unref(slot);
}

void Inhibitors::holdSleep()
{
    m_system = attachedBus(sd_bus_open_system, m_loop);
    if (!m_system)
        return;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_call_method_async(m_system.get(), &slot, "org.freedesktop.login1", "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", "Inhibit", onSleepReply, this, "ssss",
                                 "idle:sleep", who, why, "block") >= 0)
        m_sleepCall.reset(slot);
}

void Inhibitors::holdDisplay()
{
    m_session = attachedBus(sd_bus_open_user, m_loop);
    if (!m_session)
        return;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_call_method_async(m_session.get(), &slot, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                 "org.freedesktop.ScreenSaver", "Inhibit", onDisplayReply, this, "ss", who, why) >= 0) {
        m_displayCall.reset(slot);
        m_displayPending = true;
    }
}

int Inhibitors::onSleepReply(sd_bus_message* reply, void* self, sd_bus_error*)
{
    int fd = -1;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "h", &fd) < 0)
        return 0;
    // The message owns the descriptor it carries; keep a copy of our own.
    static_cast<Inhibitors*>(self)->m_sleepBlock = UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
    return 0;
}

int Inhibitors::onDisplayReply(sd_bus_message* reply, void* self, sd_bus_error*)
{
    auto* inhibitors = static_cast<Inhibitors*>(self);
    inhibitors->m_displayPending = false;
    uint32_t cookie = 0;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "u", &cookie) < 0)
        return 0;
    inhibitors->m_displayCookie = cookie;
    return 0;
}

// A stop that comes between the request and its reply must still give the
// cookie back: desktops that do not tie the block to the connection would
// keep the display awake for good.
void Inhibitors::awaitDisplayReply()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(releaseTimeoutUs);
    while (m_displayPending) {
        const int processed = sd_bus_process(m_session.get(), nullptr);
        if (processed < 0)
            return;
        if (processed > 0)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || sd_bus_wait(m_session.get(), static_cast<uint64_t>(left.count())) < 0)
            return;
    }
}

Inhibitors::~Inhibitors()
{
    release();
}

void Inhibitors::release()
{
    if (m_session)
        awaitDisplayReply();
    m_sleepCall.reset();
    m_displayCall.reset();
    m_sleepBlock = UniqueFd();
    if (m_session && m_displayCookie) {
        sd_bus_message* request = nullptr;
        if (sd_bus_message_new_method_call(m_session.get(), &request, "org.freedesktop.ScreenSaver",
                                           "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                           "UnInhibit") >= 0 &&
            sd_bus_message_append(request, "u", *m_displayCookie) >= 0)
            sd_bus_call(m_session.get(), request, releaseTimeoutUs, nullptr, nullptr);
        sd_bus_message_unref(request);
        m_displayCookie.reset();
    }
}

} // namespace qv
