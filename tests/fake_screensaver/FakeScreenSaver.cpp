// qv-fake-screensaver NAME STARTS-FILE: a desktop's screen-saver service as
// GNOME 43 runs its own, started by the bus when someone asks for NAME. It
// serves NAME at the path the name spells, forwards GetActive and SetActive
// to GNOME Shell's shield (org.gnome.Shell.ScreenShield) and passes the
// shield's ActiveChanged on as its own. Like GNOME's, it quits at once when
// the Shell is not there and when the Shell goes away. Each start appends
// NAME and a line feed to STARTS-FILE, so that a test knows what the bus
// started.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <systemd/sd-bus.h>

namespace {

constexpr const char* shield = "org.gnome.Shell.ScreenShield";
constexpr const char* shieldPath = "/org/gnome/ScreenSaver";
constexpr const char* shieldInterface = "org.gnome.ScreenSaver";

struct Service {
    sd_bus* bus = nullptr;
    std::string name;
    std::string path;
    bool shellGone = false;
};

Service& serviceOf(void* self)
{
    return *static_cast<Service*>(self);
}

int getActive(sd_bus_message* call, void* self, sd_bus_error* error)
{
    sd_bus_message* reply = nullptr;
    int active = 0;
    int rc = sd_bus_call_method(serviceOf(self).bus, shield, shieldPath, shieldInterface, "GetActive", error, &reply,
                                "");
    if (rc >= 0)
        rc = sd_bus_message_read(reply, "b", &active);
    sd_bus_message_unref(reply);
    return rc < 0 ? rc : sd_bus_reply_method_return(call, "b", active);
}

int setActive(sd_bus_message* call, void* self, sd_bus_error* error)
{
    int active = 0;
    if (sd_bus_message_read(call, "b", &active) < 0)
        return -EINVAL;
    const int rc = sd_bus_call_method(serviceOf(self).bus, shield, shieldPath, shieldInterface, "SetActive", error,
                                      nullptr, "b", active);
    return rc < 0 ? rc : sd_bus_reply_method_return(call, "");
}

int shieldChanged(sd_bus_message* signal, void* self, sd_bus_error*)
{
    int active = 0;
    if (sd_bus_message_read(signal, "b", &active) < 0)
        return 0;
    const Service& service = serviceOf(self);
    sd_bus_emit_signal(service.bus, service.path.c_str(), service.name.c_str(), "ActiveChanged", "b", active);
    return 0;
}

int shellChanged(sd_bus_message* signal, void* self, sd_bus_error*)
{
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(signal, "sss", &name, &oldOwner, &newOwner) >= 0 && !*newOwner)
        serviceOf(self).shellGone = true;
    return 0;
}

const sd_bus_vtable table[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetActive", "", "b", getActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SetActive", "b", "", setActive, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ActiveChanged", "b", 0),
    SD_BUS_VTABLE_END,
};

std::string pathOf(std::string name)
{
    for (char& c : name)
        c = c == '.' ? '/' : c;
    return "/" + name;
}

void noteStart(const char* file, const std::string& name)
{
    if (FILE* starts = std::fopen(file, "a")) {
        std::fprintf(starts, "%s\n", name.c_str());
        std::fclose(starts);
    }
}

// The bus that started it, which tells its address.
bool connectToStarter(sd_bus*& bus)
{
    const char* address = std::getenv("DBUS_STARTER_ADDRESS");
    return address && sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address) >= 0 &&
           sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0;
}

bool shellThere(sd_bus* bus)
{
    sd_bus_message* reply = nullptr;
    const int rc = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "NameHasOwner", nullptr, &reply, "s", shield);
    int has = 0;
    const bool there = rc >= 0 && sd_bus_message_read(reply, "b", &has) >= 0 && has;
    sd_bus_message_unref(reply);
    return there;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: qv-fake-screensaver NAME STARTS-FILE\n", stderr);
        return 64;
    }
    Service service;
    service.name = argv[1];
    service.path = pathOf(service.name);
    noteStart(argv[2], service.name);
    if (!connectToStarter(service.bus))
        return 1;
    const std::string shellRule = std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',"
                                              "arg0='") + shield + "'";
    if (sd_bus_add_match(service.bus, nullptr, shellRule.c_str(), shellChanged, &service) < 0 ||
        sd_bus_match_signal(service.bus, nullptr, shield, shieldPath, shieldInterface, "ActiveChanged", shieldChanged,
                            &service) < 0 ||
        !shellThere(service.bus))
        return 1;
    if (sd_bus_add_object_vtable(service.bus, nullptr, service.path.c_str(), service.name.c_str(), table, &service) <
            0 ||
        sd_bus_request_name(service.bus, service.name.c_str(), 0) < 0)
        return 1;
    while (!service.shellGone) {
        const int rc = sd_bus_process(service.bus, nullptr);
        if (rc < 0)
            break;
        if (rc == 0 && sd_bus_wait(service.bus, UINT64_MAX) < 0)
            break;
    }
    sd_bus_flush_close_unref(service.bus);
    return 0;
}
