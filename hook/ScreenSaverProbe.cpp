#include "hook/ScreenSaverProbe.h"

#include "core/model/NumberText.h"
#include "core/store/AtomicWrite.h"
#include "core/sys/ScreenSaverServices.h"
#include "core/sys/Files.h"
#include "hook/BusWait.h"

#include <charconv>
#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <string_view>
#include <system_error>
#include <systemd/sd-bus.h>

namespace qv {

namespace {

struct CachedAnswer {
    double checkedAt = 0;
    bool active = false;
};

// "<checked at>|<0 or 1>"
std::optional<CachedAnswer> readCache(const std::string& path)
{
    std::string text;
    try {
        text = readWholeFile(path);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    const size_t bar = text.find('|');
    if (bar == std::string::npos || bar + 2 != text.size() || (text[bar + 1] != '0' && text[bar + 1] != '1'))
        return std::nullopt;
    CachedAnswer answer;
    const auto [end, error] = std::from_chars(text.data(), text.data() + bar, answer.checkedAt);
    if (error != std::errc() || end != text.data() + bar)
        return std::nullopt;
    answer.active = text[bar + 1] == '1';
    return answer;
}

// The few sd-bus calls the probe makes, looked up in the loaded library.
struct BusCalls {
    decltype(&sd_bus_open_user) openUser = nullptr;
    decltype(&sd_bus_message_new_method_call) newMethodCall = nullptr;
    decltype(&sd_bus_message_set_auto_start) setAutoStart = nullptr;
    decltype(&sd_bus_call_async) callAsync = nullptr;
    decltype(&sd_bus_process) process = nullptr;
    decltype(&sd_bus_wait) wait = nullptr;
    decltype(&sd_bus_message_is_method_error) isMethodError = nullptr;
    decltype(&sd_bus_message_read) read = nullptr;
    decltype(&sd_bus_message_unref) unrefMessage = nullptr;
    decltype(&sd_bus_slot_unref) unrefSlot = nullptr;
    decltype(&sd_bus_close_unref) closeBus = nullptr;

    [[nodiscard]] bool complete() const
    {
        return openUser && newMethodCall && setAutoStart && callAsync && process && wait && isMethodError && read &&
               unrefMessage && unrefSlot && closeBus;
    }
};

template <typename Function>
void lookUp(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
}

std::optional<BusCalls> loadBusCalls()
{
    void* library = ::dlopen("libsystemd.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    BusCalls calls;
    lookUp(library, "sd_bus_open_user", calls.openUser);
    lookUp(library, "sd_bus_message_new_method_call", calls.newMethodCall);
    lookUp(library, "sd_bus_message_set_auto_start", calls.setAutoStart);
    lookUp(library, "sd_bus_call_async", calls.callAsync);
    lookUp(library, "sd_bus_process", calls.process);
    lookUp(library, "sd_bus_wait", calls.wait);
    lookUp(library, "sd_bus_message_is_method_error", calls.isMethodError);
    lookUp(library, "sd_bus_message_read", calls.read);
    lookUp(library, "sd_bus_message_unref", calls.unrefMessage);
    lookUp(library, "sd_bus_slot_unref", calls.unrefSlot);
    lookUp(library, "sd_bus_close_unref", calls.closeBus);
    if (!calls.complete())
        return std::nullopt;
    return calls; // the library stays loaded for the short life of the process
}

// One GetActive on its way: whether its reply came, and what it said.
struct PendingAnswer {
    const BusCalls* bus;
    bool replied = false;
    std::optional<bool> active;
};

int onAnswer(sd_bus_message* reply, void* pending, sd_bus_error*)
{
    auto& answer = *static_cast<PendingAnswer*>(pending);
    answer.replied = true;
    int active = 0;
    if (!answer.bus->isMethodError(reply, nullptr) && answer.bus->read(reply, "b", &active) >= 0)
        answer.active = active != 0;
    return 0;
}

// One screen saver's answer, when it gives one before the deadline; nothing
// when it is absent, refuses (GNOME's settings daemon answers NotSupported
// on the freedesktop name) or does not answer in time. `mayStart` lets the
// bus start it when it is not running.
std::optional<bool> getActive(const BusCalls& bus, sd_bus* connection, const ScreenSaverService& saver,
                              bool mayStart, BusDeadline deadline)
{
    const std::string service(saver.service), path(saver.path), interface(saver.interface);
    sd_bus_message* request = nullptr;
    sd_bus_slot* call = nullptr;
    PendingAnswer answer{&bus, false, std::nullopt};
    const bool sent =
        bus.newMethodCall(connection, &request, service.c_str(), path.c_str(), interface.c_str(), "GetActive") >= 0 &&
        bus.setAutoStart(request, mayStart ? 1 : 0) >= 0 &&
        bus.callAsync(connection, &call, request, onAnswer, &answer, microsecondsLeft(deadline)) >= 0;
    bus.unrefMessage(request);
    if (sent)
        runBusUntil(connection, bus.process, bus.wait, [&] { return answer.replied; }, deadline);
    bus.unrefSlot(call); // a reply still on its way is no longer awaited
    return answer.active;
}

// The first screen saver that answers decides; all of them together, and
// the connection to the bus, get screenSaverTimeoutMs.
bool firstAnswer(const BusCalls& bus, std::string_view desktop)
{
    const BusDeadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(screenSaverTimeoutMs);
    sd_bus* connection = nullptr;
    if (bus.openUser(&connection) < 0)
        return false;
    std::optional<bool> answer;
    for (const ScreenSaverService& saver : screenSaverServices(desktop)) {
        if (microsecondsLeft(deadline) == 0)
            break;
        answer = getActive(bus, connection, saver, isNamedDesktopsOwn(saver, desktop), deadline);
        if (answer)
            break;
    }
    // Closed without flushing: nothing is left to send, and a flush would
    // wait for a bus that never came up.
    bus.closeBus(connection);
    return answer.value_or(false);
}

// Without either there is no session bus to ask, and no library to load.
bool mayHaveSessionBus()
{
    return std::getenv("DBUS_SESSION_BUS_ADDRESS") || std::getenv("XDG_RUNTIME_DIR");
}

} // namespace

bool askScreenSaverActive()
{
    if (!mayHaveSessionBus())
        return false;
    const auto bus = loadBusCalls();
    return bus && firstAnswer(*bus, currentDesktop());
}

bool cachedScreenSaverActive(const std::string& cachePath, double now, const std::function<bool()>& ask)
{
    const auto cached = readCache(cachePath);
    if (cached && now - cached->checkedAt >= 0 && now - cached->checkedAt < screenSaverRecheck)
        return cached->active;
    const bool active = ask();
    try {
        writeFileAtomically(cachePath, shortestDecimal(now) + (active ? "|1" : "|0"), {.sync = false});
    } catch (const std::system_error&) {
        // Asked again next time.
    }
    return active;
}

} // namespace qv
