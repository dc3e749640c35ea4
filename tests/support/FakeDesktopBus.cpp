#include "tests/support/FakeDesktopBus.h"

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace qv::test {

namespace {

constexpr const char* freedesktop = "org.freedesktop.ScreenSaver";
// What GNOME's and Cinnamon's settings daemons say to anything but Inhibit.
constexpr const char* notSupported = "org.freedesktop.DBus.Error.NotSupported";
constexpr const char* notSupportedText =
    "This method is not part of the idle inhibition specification: "
    "https://specifications.freedesktop.org/idle-inhibit-spec/latest/";

FakeDesktopBus::Served& servedOf(void* self)
{
    return *static_cast<FakeDesktopBus::Served*>(self);
}

FakeDesktopBus& desktopOf(void* self)
{
    return *static_cast<FakeDesktopBus*>(self);
}

int getActive(sd_bus_message* call, void* self, sd_bus_error*)
{
    const auto& served = servedOf(self);
    served.desktop->noteAsked(call, "GetActive");
    if (!served.answers)
        return sd_bus_reply_method_errorf(call, notSupported, "%s", notSupportedText);
    return sd_bus_reply_method_return(call, "b", static_cast<int>(served.desktop->answerGetActive()));
}

// SetActive as the screen saver does it: on or off, and ActiveChanged from
// where it serves; `answer` then replies. An object that only refuses
// replies NotSupported.
int setActive(sd_bus_message* call, void* self, int (*answer)(sd_bus_message*))
{
    auto& served = servedOf(self);
    served.desktop->noteAsked(call, "SetActive");
    int value = 0;
    if (sd_bus_message_read(call, "b", &value) < 0)
        return -EINVAL;
    if (!served.answers)
        return sd_bus_reply_method_errorf(call, notSupported, "%s", notSupportedText);
    served.desktop->setScreenSaverActive(value != 0);
    if (value)
        served.desktop->noteStarted(call);
    sd_bus_emit_signal(sd_bus_message_get_bus(call), served.path.c_str(), served.interface.c_str(), "ActiveChanged",
                       "b", value);
    return answer(call);
}

// KDE answers whether it started.
int setActiveAnswering(sd_bus_message* call, void* self, sd_bus_error*)
{
    return setActive(call, self, [](sd_bus_message* c) { return sd_bus_reply_method_return(c, "b", 1); });
}

// GNOME Shell, Cinnamon and MATE answer nothing.
int setActiveSilently(sd_bus_message* call, void* self, sd_bus_error*)
{
    return setActive(call, self, [](sd_bus_message* c) { return sd_bus_reply_method_return(c, ""); });
}

int inhibitDisplay(sd_bus_message* call, void* self, sd_bus_error*)
{
    return sd_bus_reply_method_return(call, "u", servedOf(self).desktop->noteDisplayBlock());
}

int unInhibitDisplay(sd_bus_message* call, void* self, sd_bus_error*)
{
    uint32_t cookie = 0;
    if (sd_bus_message_read(call, "u", &cookie) < 0)
        return -EINVAL;
    servedOf(self).desktop->noteDisplayRelease(cookie);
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

const sd_bus_vtable freedesktopTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetActive", "", "b", getActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetActive", "b", "b", setActiveAnswering, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Inhibit", "ss", "u", inhibitDisplay, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", unInhibitDisplay, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ActiveChanged", "b", 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable ownTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetActive", "", "b", getActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetActive", "b", "", setActiveSilently, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ActiveChanged", "b", 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable loginTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", inhibitSleep, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

void check(int rc, const std::string& what)
{
    if (rc < 0)
        throw std::runtime_error("fake desktop: cannot " + what);
}

sd_bus* connect(const std::string& address)
{
    sd_bus* bus = nullptr;
    if (address.empty()) {
        check(sd_bus_open_user(&bus), "connect to the session bus");
        return bus;
    }
    check(sd_bus_new(&bus), "make a connection");
    check(sd_bus_set_address(bus, address.c_str()), "set the bus address");
    check(sd_bus_set_bus_client(bus, 1), "be a bus client");
    check(sd_bus_start(bus), "connect to " + address);
    return bus;
}

// The desktop's own screen saver, if it has one besides the freedesktop name.
const char* ownName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::gnome:
    case Desktop::gnomeShellAlone: return "org.gnome.ScreenSaver";
    case Desktop::cinnamon: return "org.cinnamon.ScreenSaver";
    case Desktop::mate: return "org.mate.ScreenSaver";
    case Desktop::kde:
    case Desktop::none: break;
    }
    return nullptr;
}

bool isGnome(Desktop desktop)
{
    return desktop == Desktop::gnome || desktop == Desktop::gnomeShellAlone;
}

// "<name the caller used> <path>"
std::string calledAt(sd_bus_message* call)
{
    const char* destination = sd_bus_message_get_destination(call);
    const char* path = sd_bus_message_get_path(call);
    return std::string(destination ? destination : "") + " " + (path ? path : "");
}

std::string pathOf(const std::string& service)
{
    std::string path = "/" + service;
    for (char& c : path)
        c = c == '.' ? '/' : c;
    return path;
}

} // namespace

FakeDesktopBus::FakeDesktopBus(Desktop desktop, const std::string& address) : m_bus(connect(address))
{
    if (const char* own = ownName(desktop)) {
        serveScreenSaver(own, pathOf(own), true, ownTable);
        if (desktop != Desktop::gnomeShellAlone)
            m_names.emplace_back(own);
    }
    if (desktop == Desktop::kde || isGnome(desktop) || desktop == Desktop::cinnamon) {
        const bool answers = desktop == Desktop::kde;
        serveScreenSaver(freedesktop, "/org/freedesktop/ScreenSaver", answers, freedesktopTable);
        serveScreenSaver(freedesktop, "/ScreenSaver", answers, freedesktopTable);
        m_names.emplace_back(freedesktop);
    }
    if (isGnome(desktop)) {
        // The Shell's own names; its screen-saver service quits when they go.
        m_names.insert(m_names.end(), {"org.gnome.Shell", "org.gnome.Shell.ScreenShield"});
        m_gnomeSession.emplace(m_bus);
        m_names.emplace_back(FakeGnomeSession::name);
    }
    check(sd_bus_add_object_vtable(m_bus, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                   loginTable, this),
          "serve logind");
    m_names.emplace_back("org.freedesktop.login1");
    for (const std::string& name : m_names)
        check(sd_bus_request_name(m_bus, name.c_str(), 0), "own " + name);
    m_thread = std::thread([this] { serve(); });
}

void FakeDesktopBus::serveScreenSaver(const std::string& interface, const std::string& path, bool answers,
                                      const sd_bus_vtable* table)
{
    Served& served = m_served.emplace_back(Served{this, interface, path, answers});
    check(sd_bus_add_object_vtable(m_bus, nullptr, path.c_str(), interface.c_str(), table, &served), "serve " + path);
}

FakeDesktopBus::~FakeDesktopBus()
{
    m_stop = true;
    m_thread.join();
    // Given back before the connection closes, so that the next fake of the
    // same test can take the names at once.
    for (const std::string& name : m_names)
        sd_bus_release_name(m_bus, name.c_str());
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

std::vector<uint32_t> FakeDesktopBus::gnomeSessionHistory() const
{
    return m_gnomeSession ? m_gnomeSession->heldAfterEachChange() : std::vector<uint32_t>{};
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

void FakeDesktopBus::noteAsked(sd_bus_message* call, const char* method)
{
    const std::lock_guard lock(m_mutex);
    m_seen.asked.push_back(calledAt(call) + " " + method);
}

bool FakeDesktopBus::answerGetActive()
{
    const std::lock_guard lock(m_mutex);
    ++m_seen.getActiveCalls;
    return m_active;
}

void FakeDesktopBus::noteStarted(sd_bus_message* call)
{
    const std::lock_guard lock(m_mutex);
    m_seen.started.push_back(calledAt(call));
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
