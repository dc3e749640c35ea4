#include "hook/ScreenSaverProbe.h"

#include "core/model/NumberText.h"
#include "core/store/AtomicWrite.h"
#include "core/sys/Files.h"

#include <charconv>
#include <cstdlib>
#include <dlfcn.h>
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
    decltype(&sd_bus_call) call = nullptr;
    decltype(&sd_bus_message_read) read = nullptr;
    decltype(&sd_bus_message_unref) unrefMessage = nullptr;
    decltype(&sd_bus_flush_close_unref) closeBus = nullptr;
    decltype(&sd_bus_error_free) freeError = nullptr;

    [[nodiscard]] bool complete() const
    {
        return openUser && newMethodCall && call && read && unrefMessage && closeBus && freeError;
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
    lookUp(library, "sd_bus_call", calls.call);
    lookUp(library, "sd_bus_message_read", calls.read);
    lookUp(library, "sd_bus_message_unref", calls.unrefMessage);
    lookUp(library, "sd_bus_flush_close_unref", calls.closeBus);
    lookUp(library, "sd_bus_error_free", calls.freeError);
    if (!calls.complete())
        return std::nullopt;
    return calls; // the library stays loaded for the short life of the process
}

bool getActive(const BusCalls& bus)
{
    sd_bus* connection = nullptr;
    if (bus.openUser(&connection) < 0)
        return false;
    sd_bus_message* request = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int active = 0;
    const bool answered =
        bus.newMethodCall(connection, &request, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                          "org.freedesktop.ScreenSaver", "GetActive") >= 0 &&
        bus.call(connection, request, uint64_t{screenSaverTimeoutMs} * 1000, &error, &reply) >= 0 &&
        bus.read(reply, "b", &active) >= 0;
    bus.freeError(&error);
    bus.unrefMessage(reply);
    bus.unrefMessage(request);
    bus.closeBus(connection);
    return answered && active != 0;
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
    return bus && getActive(*bus);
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
