#include "tests/support/SessionBusQuestions.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string_view>
#include <systemd/sd-bus.h>

namespace qv::test {

bool gnomeSessionInhibited(uint32_t flags)
{
    sd_bus* bus = nullptr;
    sd_bus_message* reply = nullptr;
    int inhibited = 0;
    const bool answered = sd_bus_open_user(&bus) >= 0 &&
                          sd_bus_call_method(bus, "org.gnome.SessionManager", "/org/gnome/SessionManager",
                                             "org.gnome.SessionManager", "IsInhibited", nullptr, &reply, "u",
                                             flags) >= 0 &&
                          sd_bus_message_read(reply, "b", &inhibited) >= 0;
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    EXPECT_TRUE(answered) << "gnome-session did not answer";
    return inhibited != 0;
}

bool nameHasOwner(const char* name)
{
    sd_bus* bus = nullptr;
    sd_bus_message* reply = nullptr;
    int has = 0;
    if (sd_bus_open_user(&bus) >= 0 &&
        sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "NameHasOwner", nullptr, &reply, "s", name) >= 0)
        sd_bus_message_read(reply, "b", &has);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return has != 0;
}

namespace {

// One answer of an inhibitor object of gnome-session, as text.
std::string askInhibitor(sd_bus* bus, const char* path, const char* method)
{
    sd_bus_message* reply = nullptr;
    std::string answer = "?";
    if (sd_bus_call_method(bus, "org.gnome.SessionManager", path, "org.gnome.SessionManager.Inhibitor", method,
                           nullptr, &reply, "") >= 0) {
        const char* text = nullptr;
        uint32_t number = 0;
        if (std::string_view(sd_bus_message_get_signature(reply, 1)) == "s" &&
            sd_bus_message_read(reply, "s", &text) >= 0)
            answer = text;
        else if (sd_bus_message_read(reply, "u", &number) >= 0)
            answer = std::to_string(number);
    }
    sd_bus_message_unref(reply);
    return answer;
}

} // namespace


std::vector<std::string> gnomeSessionInhibitors()
{
    sd_bus* bus = nullptr;
    sd_bus_message* reply = nullptr;
    char** paths = nullptr;
    std::vector<std::string> held;
    if (sd_bus_open_user(&bus) >= 0 &&
        sd_bus_call_method(bus, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                           "GetInhibitors", nullptr, &reply, "") >= 0 &&
        sd_bus_message_read_strv(reply, &paths) >= 0) {
        for (char** path = paths; path && *path; ++path) {
            held.push_back(askInhibitor(bus, *path, "GetAppId") + " " + askInhibitor(bus, *path, "GetFlags"));
            std::free(*path);
        }
    }
    std::free(paths);
    sd_bus_message_unref(reply);
    sd_bus_flush_close_unref(bus);
    return held;
}

} // namespace qv::test
