#include "tests/hook/FakeDesktopBus.h"

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace qv::test {

namespace {

FakeDesktopBus& desktopOf(void* self)
{
    return *static_cast<FakeDesktopBus*>(self);
}

int getActive(sd_bus_message* call, void* self, sd_bus_error*)
{
    return sd_bus_reply_method_return(call, "b", static_cast<int>(desktopOf(self).answerGetActive()));
}

int inhibitDisplay(sd_bus_message* call, void* self, sd_bus_error*)
{
    return sd_bus_reply_method_return(call, "u", desktopOf(self).noteDisplayBlock());
}

int unInhibitDisplay(sd_bus_message* call, void* self, sd_bus_error*)
{
    uint32_t cookie = 0;
    if (sd_bus_message_read(call, "u", &cookie) < 0)
        return -EINVAL;
    desktopOf(self).noteDisplayRelease(cookie);
    return sd_bus_reply_method_return(call, "");
}

int inhibitSleep(sd_bus_message* call, void* self, sd_bus_error*)
{
    const char* what = nullptr;
    if (sd_bus_message_read(call, "s", &what) < 0)
        return -EINVAL;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -errno;
    desktopOf(self).noteSleepBlock(what, ends[0]);
    // As logind does: the caller holds one end, and its closing ends the block.
    const int rc = sd_bus_reply_method_return(call, "h", ends[1]);
    ::close(ends[1]);
    return rc;
}

const sd_bus_vtable screenSaverTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetActive", "", "b", getActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Inhibit", "ss", "u", inhibitDisplay, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", unInhibitDisplay, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable loginTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", inhibitSleep, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

void check(int rc, const char* what)
{
    if (rc < 0)
        throw std::runtime_error(std::string("fake desktop: cannot ") + what);
}

} // namespace

FakeDesktopBus::FakeDesktopBus()
{
    check(sd_bus_open_user(&m_bus), "connect to the session bus");
    check(sd_bus_add_object_vtable(m_bus, nullptr, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                   screenSaverTable, this),
          "serve the screen saver");
    check(sd_bus_add_object_vtable(m_bus, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                   loginTable, this),
          "serve logind");
    check(sd_bus_request_name(m_bus, "org.freedesktop.ScreenSaver", 0), "own the screen saver's name");
    check(sd_bus_request_name(m_bus, "org.freedesktop.login1", 0), "own logind's name");
    m_thread = std::thread([this] { serve(); });
}

FakeDesktopBus::~FakeDesktopBus()
{
    m_stop = true;
    m_thread.join();
    sd_bus_flush_close_unref(m_bus);
    if (m_sleepReadEnd >= 0)
        ::close(m_sleepReadEnd);
}

void FakeDesktopBus::serve()
{
    while (!m_stop) {
        const int rc = sd_bus_process(m_bus, nullptr);
        if (rc < 0)
            return;
        if (rc == 0)
            sd_bus_wait(m_bus, 20'000);
    }
}

FakeDesktopBus::Seen FakeDesktopBus::seen() const
{
    const std::lock_guard lock(m_mutex);
    return m_seen;
}

bool FakeDesktopBus::sleepBlockReleased() const
{
    const std::lock_guard lock(m_mutex);
    if (m_sleepReadEnd < 0)
        return false;
    pollfd end{m_sleepReadEnd, POLLIN, 0};
    char byte;
    return ::poll(&end, 1, 0) == 1 && ::read(m_sleepReadEnd, &byte, 1) == 0;
}

bool FakeDesktopBus::answerGetActive()
{
    const std::lock_guard lock(m_mutex);
    ++m_seen.getActiveCalls;
    return m_active;
}

uint32_t FakeDesktopBus::noteDisplayBlock()
{
    const std::lock_guard lock(m_mutex);
    m_seen.displayCookies.push_back(m_nextCookie);
    return m_nextCookie++;
}

void FakeDesktopBus::noteDisplayRelease(uint32_t cookie)
{
    const std::lock_guard lock(m_mutex);
    m_seen.displayReleases.push_back(cookie);
}

void FakeDesktopBus::noteSleepBlock(const std::string& what, int readEnd)
{
    const std::lock_guard lock(m_mutex);
    m_seen.sleepBlocks.push_back(what);
    if (m_sleepReadEnd >= 0)
        ::close(m_sleepReadEnd);
    m_sleepReadEnd = readEnd;
}

} // namespace qv::test
