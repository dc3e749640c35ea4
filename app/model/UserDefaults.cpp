#include "app/model/UserDefaults.h"

#include "core/store/AtomicWrite.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <cstdlib>
#include <system_error>

namespace qv {

namespace {

nlohmann::json readObject(const std::string& path)
{
    if (!pathExists(path))
        return nlohmann::json::object();
    try {
        nlohmann::json value = nlohmann::json::parse(readWholeFile(path));
        if (value.is_object())
            return value;
        ALog::app.error("Settings {}: not a JSON object; using the defaults", path);
    } catch (const std::exception& error) {
        ALog::app.error("Settings {}: {}; using the defaults", path, error.what());
    }
    return nlohmann::json::object();
}

} // namespace

std::string configFolder(const std::string& home)
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    return (xdg && xdg[0] == '/') ? std::string(xdg) : joinPath(home, ".config");
}

UserDefaults::UserDefaults(std::string path) : m_path(std::move(path)), m_values(readObject(m_path)) {}

std::string UserDefaults::standardPath(const std::string& home)
{
    return joinPath(joinPath(configFolder(home), "quorvalent"), "settings.json");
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
    save();
}

void UserDefaults::save() const
{
    try {
        makeFolders(parentFolder(m_path));
        writeFileAtomically(m_path, m_values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } catch (const std::exception& error) {
        ALog::app.error("Settings: {}", error.what());
    }
}

} // namespace qv
