#include "tests/support/FakeGnomeSession.h"

#include <cerrno>
#include <stdexcept>

namespace qv::test {

namespace {

constexpr const char* path = "/org/gnome/SessionManager";
constexpr const char* inhibitorPrefix = "/org/gnome/SessionManager/Inhibitor";
constexpr const char* generalError = "org.gnome.SessionManager.GeneralError";

FakeGnomeSession& sessionOf(void* self)
{
    return *static_cast<FakeGnomeSession*>(self);
}

const FakeGnomeSession::Inhibitor& inhibitorOf(void* inhibitor)
{
    return *static_cast<const FakeGnomeSession::Inhibitor*>(inhibitor);
}

int onInhibit(sd_bus_message* call, void* self, sd_bus_error*)
{
    return sessionOf(self).inhibit(call);
}

int onUninhibit(sd_bus_message* call, void* self, sd_bus_error*)
{
    return sessionOf(self).uninhibit(call);
}

int onIsInhibited(sd_bus_message* call, void* self, sd_bus_error*)
{
    return sessionOf(self).isInhibited(call);
}

int onGetInhibitors(sd_bus_message* call, void* self, sd_bus_error*)
{
    return sessionOf(self).getInhibitors(call);
}

int appIdOf(sd_bus_message* call, void* inhibitor, sd_bus_error*)
{
    return sd_bus_reply_method_return(call, "s", inhibitorOf(inhibitor).appId.c_str());
}

int reasonOf(sd_bus_message* call, void* inhibitor, sd_bus_error*)
{
    return sd_bus_reply_method_return(call, "s", inhibitorOf(inhibitor).reason.c_str());
}

int flagsOf(sd_bus_message* call, void* inhibitor, sd_bus_error*)
{
    return sd_bus_reply_method_return(call, "u", inhibitorOf(inhibitor).flags);
}

int toplevelXidOf(sd_bus_message* call, void* inhibitor, sd_bus_error*)
{
    return sd_bus_reply_method_return(call, "u", inhibitorOf(inhibitor).toplevelXid);
}

// gnome-session drops the inhibitors of a connection when it leaves the bus.
int onOwnerChanged(sd_bus_message* signal, void* self, sd_bus_error*)
{
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(signal, "sss", &name, &oldOwner, &newOwner) >= 0 && name[0] == ':' && !*newOwner)
        sessionOf(self).connectionGone(name);
    return 0;
}

const sd_bus_vtable managerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "susu", "u", onInhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Uninhibit", "u", "", onUninhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("IsInhibited", "u", "b", onIsInhibited, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetInhibitors", "", "ao", onGetInhibitors, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable inhibitorTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetAppId", "", "s", appIdOf, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetReason", "", "s", reasonOf, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetFlags", "", "u", flagsOf, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetToplevelXid", "", "u", toplevelXidOf, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

void check(int rc, const char* what)
{
    if (rc < 0)
        throw std::runtime_error(std::string("fake gnome-session: cannot ") + what);
}

} // namespace

FakeGnomeSession::FakeGnomeSession(sd_bus* bus)
{
    check(sd_bus_add_object_vtable(bus, nullptr, path, name, managerTable, this), "serve the manager");
    check(sd_bus_match_signal(bus, nullptr, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameOwnerChanged", onOwnerChanged, this),
          "follow connections");
}

FakeGnomeSession::~FakeGnomeSession()
{
    for (const auto& entry : m_inhibitors)
        sd_bus_slot_unref(entry.second.object);
}

// As gnome-session checks them: an application id, a reason and some flag.
int FakeGnomeSession::inhibit(sd_bus_message* call)
{
    Inhibitor inhibitor;
    const char* appId = nullptr;
    const char* reason = nullptr;
    if (sd_bus_message_read(call, "susu", &appId, &inhibitor.toplevelXid, &reason, &inhibitor.flags) < 0)
        return -EINVAL;
    if (!*appId)
        return sd_bus_reply_method_errorf(call, generalError, "Application ID not specified");
    if (!*reason)
        return sd_bus_reply_method_errorf(call, generalError, "Reason not specified");
    if (inhibitor.flags == 0)
        return sd_bus_reply_method_errorf(call, generalError, "Invalid inhibit flags");
    inhibitor.appId = appId;
    inhibitor.reason = reason;
    inhibitor.caller = sd_bus_message_get_sender(call);
    ++m_serial;
    inhibitor.cookie = 0x5EED0000U + m_serial * 7919U; // opaque to callers, never 0
    const std::string objectPath = inhibitorPrefix + std::to_string(m_serial);
    Inhibitor& held = m_inhibitors.emplace(objectPath, std::move(inhibitor)).first->second;
    if (sd_bus_add_object_vtable(sd_bus_message_get_bus(call), &held.object, objectPath.c_str(),
                                 "org.gnome.SessionManager.Inhibitor", inhibitorTable, &held) < 0) {
        m_inhibitors.erase(objectPath);
        return -ENOMEM;
    }
    noteChange();
    return sd_bus_reply_method_return(call, "u", held.cookie);
}

int FakeGnomeSession::uninhibit(sd_bus_message* call)
{
    uint32_t cookie = 0;
    if (sd_bus_message_read(call, "u", &cookie) < 0)
        return -EINVAL;
    for (auto it = m_inhibitors.begin(); it != m_inhibitors.end(); ++it) {
        if (it->second.cookie == cookie) {
            sd_bus_slot_unref(it->second.object);
            m_inhibitors.erase(it);
            noteChange();
            return sd_bus_reply_method_return(call, "");
        }
    }
    return sd_bus_reply_method_errorf(call, generalError, "Unable to uninhibit: Invalid cookie");
}

int FakeGnomeSession::isInhibited(sd_bus_message* call)
{
    uint32_t flags = 0;
    if (sd_bus_message_read(call, "u", &flags) < 0)
        return -EINVAL;
    bool inhibited = false;
    for (const auto& [objectPath, inhibitor] : m_inhibitors)
        inhibited = inhibited || (inhibitor.flags & flags) != 0;
    return sd_bus_reply_method_return(call, "b", static_cast<int>(inhibited));
}

int FakeGnomeSession::getInhibitors(sd_bus_message* call)
{
    sd_bus_message* reply = nullptr;
    int rc = sd_bus_message_new_method_return(call, &reply);
    if (rc >= 0)
        rc = sd_bus_message_open_container(reply, 'a', "o");
    for (const auto& entry : m_inhibitors) {
        if (rc >= 0)
            rc = sd_bus_message_append(reply, "o", entry.first.c_str());
    }
    if (rc >= 0)
        rc = sd_bus_message_close_container(reply);
    if (rc >= 0)
        rc = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return rc;
}

void FakeGnomeSession::connectionGone(const std::string& uniqueName)
{
    const size_t dropped = std::erase_if(m_inhibitors, [&](const auto& entry) {
        if (entry.second.caller != uniqueName)
            return false;
        sd_bus_slot_unref(entry.second.object);
        return true;
    });
    if (dropped > 0)
        noteChange();
}

void FakeGnomeSession::noteChange()
{
    uint32_t held = 0;
    for (const auto& entry : m_inhibitors)
        held |= entry.second.flags;
    const std::lock_guard lock(m_historyMutex);
    m_history.push_back(held);
}

std::vector<uint32_t> FakeGnomeSession::heldAfterEachChange() const
{
    const std::lock_guard lock(m_historyMutex);
    return m_history;
}

} // namespace qv::test
