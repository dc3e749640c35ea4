#include "app/model/UserDefaults.h"

#include "core/model/JsonSalvage.h"
#include "core/store/SharedFile.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <cstdlib>
#include <system_error>

namespace qv {

std::optional<std::string> UserDefaults::notAFile(const std::string& path)
{
    const std::optional<FileKind> kind = fileKind(path);
    if (!kind || *kind == FileKind::regular)
        return std::nullopt;
    return fmt::format("{}, not a file", describe(*kind));
}

std::string UserDefaults::asFound(const std::string& path, const std::string& target, const std::string& why)
{
    return target == path ? "it is " + why : fmt::format("it leads to {}, which is {}", target, why);
}

std::string configFolder(const std::string& home)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    return (xdg && xdg[0] == '/') ? std::string(xdg) : joinPath(home, ".config");
}

UserDefaults::UserDefaults(std::string path, const Clock& clock, Scheduler* scheduler)
    : m_path(std::move(path)), m_clock(clock), m_scheduler(scheduler)
{
    load();
}

std::string UserDefaults::standardPath(const std::string& home)
{
    return joinPath(joinPath(configFolder(home), "quorvalent"), "settings.json");
}

UserDefaults::Current UserDefaults::read(const std::string& path)
{
    Current now;
    try {
        if (const auto why = notAFile(path)) {
            now.error = asFound(path, linkTarget(path), *why);
            return now;
        }
        now.version = readVersion(path);
        if (!now.version.bytes)
            return now;
        json::SalvagedObject read = json::salvageObject(*now.version.bytes);
        now.members = std::move(read.members);
        now.error = std::move(read.error);
    } catch (const std::system_error& failure) {
        now.error = failure.what();
        now.version.stamp = fileStamp(path);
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

} // namespace qv
