#include "hook/awake/Inhibitors.h"

#include "hook/BusWait.h"

#include <fcntl.h>
#include <utility>

namespace qv {

namespace {

constexpr const char* who = "Quorvalent";
// gnome-session takes an application id and shows its desktop entry's name.
constexpr const char* appId = "quorvalent";
constexpr const char* why = "Coding agents are working";
constexpr auto releaseBound = std::chrono::milliseconds(500);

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

sd_bus_message* newCall(sd_bus* bus, const CookieHold& hold, const char* method)
{
    sd_bus_message* request = nullptr;
    if (sd_bus_message_new_method_call(bus, &request, hold.service, hold.path, hold.interface, method) < 0)
        return nullptr;
    return request;
}

int onGivenBack(sd_bus_message*, void* replies, sd_bus_error*)
{
    --*static_cast<int*>(replies);
    return 0;
}

} // namespace

void BusDeleter::operator()(sd_bus* bus) const
{
    // Closed here rather than by the event loop's end, which flushes first:
    // release() has waited for what matters within its bound, and a flush
    // would wait for a bus that never answered.
    sd_bus_close_unref(bus);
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
                                 "idle:sleep", who, why, "block") >= 0) {
        m_sleepCall.reset(slot);
        m_sleepPending = true;
    }
}

bool Inhibitors::openSession()
{
    if (!m_session)
        m_session = attachedBus(sd_bus_open_user, m_loop);
    return m_session != nullptr;
}

void Inhibitors::holdSession(uint32_t flags)
{
    if (!openSession())
        return;
    sd_bus_message* request = newCall(m_session.get(), m_sessionHold, "Inhibit");
    // A session manager is never started for this: only a running one counts.
    if (request && sd_bus_message_append(request, "susu", appId, 0u, why, flags) >= 0 &&
        sd_bus_message_set_auto_start(request, 0) >= 0)
        ask(m_sessionHold, request);
    sd_bus_message_unref(request);
}

void Inhibitors::holdDisplay()
{
    if (!openSession())
        return;
    sd_bus_message* request = newCall(m_session.get(), m_displayHold, "Inhibit");
    if (request && sd_bus_message_append(request, "ss", who, why) >= 0)
        ask(m_displayHold, request);
    sd_bus_message_unref(request);
}

void Inhibitors::ask(CookieHold& hold, sd_bus_message* request)
{
    sd_bus_slot* slot = nullptr;
    if (sd_bus_call_async(m_session.get(), &slot, request, onCookie, &hold, 0) < 0)
        return;
    hold.call.reset(slot);
    hold.pending = true;
    hold.owner = this;
}

void Inhibitors::whenHeld(std::function<void()> held)
{
    m_held = std::move(held);
    noteAnswer();
}

void Inhibitors::noteAnswer()
{
    if (!m_held || m_sleepPending || m_sessionHold.pending || m_displayHold.pending)
        return;
    std::exchange(m_held, nullptr)();
}

int Inhibitors::onSleepReply(sd_bus_message* reply, void* self, sd_bus_error*)
{
    auto& inhibitors = *static_cast<Inhibitors*>(self);
    inhibitors.m_sleepPending = false;
    int fd = -1;
    // The message owns the descriptor it carries; keep a copy of our own.
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "h", &fd) >= 0)
        inhibitors.m_sleepBlock = UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
    inhibitors.noteAnswer();
    return 0;
}

int Inhibitors::onCookie(sd_bus_message* reply, void* hold, sd_bus_error*)
{
    auto& held = *static_cast<CookieHold*>(hold);
    held.pending = false;
    uint32_t cookie = 0;
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "u", &cookie) >= 0)
        held.cookie = cookie;
    if (held.owner)
        held.owner->noteAnswer();
    return 0;
}

// Sends the cookie back; `replies` counts the answers still to come. The
// hold keeps the call until release() ends, so no late answer finds
// `replies` gone.
void Inhibitors::giveBack(CookieHold& hold, int& replies)
{
    hold.call.reset();
    if (!hold.cookie)
        return;
    sd_bus_message* request = newCall(m_session.get(), hold, hold.releaseMethod);
    sd_bus_slot* slot = nullptr;
    if (request && sd_bus_message_append(request, "u", *hold.cookie) >= 0 &&
        sd_bus_call_async(m_session.get(), &slot, request, onGivenBack, &replies, 0) >= 0) {
        hold.call.reset(slot);
        ++replies;
    }
    sd_bus_message_unref(request);
    hold.cookie.reset();
}

Inhibitors::~Inhibitors()
{
    release();
}

// A stop that comes between a request and its reply must still give the
// cookie back: desktops that do not tie a block to the connection would keep
// the machine awake for good.
void Inhibitors::release()
{
    m_held = nullptr;
    m_sleepCall.reset();
    m_sleepPending = false;
    m_sleepBlock = UniqueFd();
    m_system.reset();
    if (!m_session)
        return;
    const BusDeadline deadline = std::chrono::steady_clock::now() + releaseBound;
    const auto run = [&](auto done) { runBusUntil(m_session.get(), sd_bus_process, sd_bus_wait, done, deadline); };
    run([&] { return !m_sessionHold.pending && !m_displayHold.pending; });
    int replies = 0;
    giveBack(m_sessionHold, replies);
    giveBack(m_displayHold, replies);
    run([&] { return replies == 0; });
    m_sessionHold.call.reset();
    m_displayHold.call.reset();
    m_session.reset();
}

} // namespace qv
