#include "app/model/UserDefaults.h"

#include "core/model/JsonSalvage.h"
#include "core/store/SetAside.h"
#include "core/store/SharedFile.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <cstdlib>
#include <system_error>

namespace qv {

namespace {

// Each attempt that finds the file saved meanwhile by someone else reads it again.
constexpr int saveAttempts = 3;

} // namespace

std::string configFolder(const std::string& home)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    return (xdg && xdg[0] == '/') ? std::string(xdg) : joinPath(home, ".config");
}

UserDefaults::UserDefaults(std::string path, const Clock& clock) : m_path(std::move(path)), m_clock(clock)
{
    load();
}

std::string UserDefaults::standardPath(const std::string& home)
{
    return joinPath(joinPath(configFolder(home), "quorvalent"), "settings.json");
}

struct UserDefaults::Current {
    FileVersion version;
    nlohmann::json members = nlohmann::json::object();
    // Why it could not be read whole, when it could not.
    std::optional<std::string> error;
};

UserDefaults::Current UserDefaults::read(const std::string& path)
{
    Current now;
    try {
        now.version = readVersion(path);
        if (!now.version.bytes)
            return now;
        json::SalvagedObject read = json::salvageObject(*now.version.bytes);
        now.members = std::move(read.members);
        now.error = std::move(read.error);
    } catch (const std::system_error& failure) {
        now.error = failure.what();
    }
    return now;
}

void UserDefaults::load()
{
    Current now = read(m_path);
    m_values = std::move(now.members);
    if (!now.error)
        return;
    m_readPartly = true;
    if (!now.version.bytes)
        ALog::app.error("Settings {}: {}; using the defaults", m_path, *now.error);
    else
        ALog::app.error("Settings {}: {}; using the {} settings read before that point and the defaults for the rest",
                        m_path, *now.error, m_values.size());
}

const nlohmann::json* UserDefaults::value(const std::string& key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : &*found;
}

std::optional<bool> UserDefaults::boolValue(const std::string& key) const
{
    const nlohmann::json* found = value(key);
    if (!found || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

std::optional<std::string> UserDefaults::stringValue(const std::string& key) const
{
    const nlohmann::json* found = value(key);
    if (!found || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<double> UserDefaults::numberValue(const std::string& key) const
{
    const nlohmann::json* found = value(key);
    if (!found || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

void UserDefaults::set(const std::string& key, nlohmann::json value)
{
    m_values[key] = std::move(value);
    m_unsaved.insert(key);
    save();
}

void UserDefaults::save()
{
    try {
        makeFolders(parentFolder(m_path));
        const std::string target = linkTarget(m_path);
        for (int attempt = 0; attempt < saveAttempts; ++attempt) {
            // Also a file written anew after the old one was moved aside keeps its mode.
            const AtomicWriteOptions options = keepingOf(target).options;
            std::optional<Current> now = current(target);
            if (!now)
                return;
            for (const std::string& key : m_unsaved)
                now->members[key] = m_values[key];
            const std::string bytes = now->members.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
            if (replaceVersion(target, now->version, bytes, options)) {
                m_values = std::move(now->members);
                m_unsaved.clear();
                return;
            }
        }
        ALog::app.error("Settings {} kept changing while they were saved; the application's changes are saved next time",
                        m_path);
    } catch (const std::exception& error) {
        ALog::app.error("Settings: {}", error.what());
    }
}

std::optional<UserDefaults::Current> UserDefaults::current(const std::string& target)
{
    Current now = read(target);
    if (!now.error)
        return now;
    m_readPartly = true;
    if (!keepAside(target))
        return std::nullopt;
    now.version = FileVersion{};
    return now;
}

// Whether the file that could not be read is out of the way, so that writing
// loses none of what the user typed after their mistake.
bool UserDefaults::keepAside(const std::string& target)
{
    try {
        const std::optional<std::string> aside = moveAside(target, m_clock.now());
        if (aside)
            ALog::app.error("Settings {} couldn't be read, so it was kept as {} before the settings were written anew",
                            m_path, *aside);
        return true;
    } catch (const std::exception& error) {
        if (!m_toldStuck)
            ALog::app.error("Settings: {}; the file that couldn't be read stays as it is and the settings are not saved",
                            error.what());
        m_toldStuck = true;
        return false;
    }
}

} // namespace qv
