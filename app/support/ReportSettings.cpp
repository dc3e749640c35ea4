#include "app/support/ReportSettings.h"

#include "app/model/AppModel.h"
#include "app/model/PasswordRoom.h"
#include "app/model/Services.h"
#include "app/model/UserDefaults.h"
#include "app/model/WindowFrame.h"
#include "app/support/DisplayAddress.h"
#include "app/support/FileState.h"
#include "app/support/Updates.h"
#include "app/support/UrlPolicy.h"
#include "core/model/JsonFields.h"
#include "core/sys/Files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

namespace qv::Diagnostics {

namespace {

using Json = nlohmann::json;

// A key the application reads, with whether it can take the stored value.
// An address is read whatever text it is, and refused only when fetched.
struct Key {
    const char* name;
    bool (*takes)(const UserDefaults&, const Json&);
    QUrl (*address)(const UserDefaults&) = nullptr;
};

bool isFlag(const UserDefaults&, const Json& value)
{
    return value.is_boolean();
}

bool isText(const UserDefaults&, const Json& value)
{
    return value.is_string();
}

bool isNumber(const UserDefaults&, const Json& value)
{
    return value.is_number();
}

bool isPasswordRoom(const UserDefaults&, const Json& value)
{
    return value.is_string() && passwordRoomFromRaw(value.get<std::string>()).has_value();
}

bool isWindowFrame(const UserDefaults& defaults, const Json&)
{
    return WindowFrame::saved(defaults, Windows::settingsFrameKey).has_value();
}

QUrl feedAddress(const UserDefaults& defaults)
{
    return Updates::feedAddress(defaults);
}

constexpr std::array keys = {
    Key{AppModel::lockScreenControlsKey, isFlag},
    Key{AppModel::passwordRoomKey, isPasswordRoom},
    Key{AppModel::recapOnReturnKey, isFlag},
    Key{CatalogRefresh::catalogURLKey, isText, CatalogRefresh::catalogURL},
    Key{Updates::feedAddressKey, isText, feedAddress},
    Key{Updates::automaticKey, isFlag},
    Key{Updates::lastCheckKey, isNumber},
    Key{Windows::settingsFrameKey, isWindowFrame},
};

std::string keyState(const UserDefaults& defaults, const Key& key)
{
    const Json* value = defaults.value(key.name);
    if (!value)
        return "default";
    if (!key.takes(defaults, *value))
        return "set, not valid, so the default applies";
    if (!key.address)
        return "set";
    const QUrl address = key.address(defaults);
    if (const auto refusal = UrlPolicy::refusal(address))
        return "set, refused: " + *refusal;
    return "set: " + displayAddress(address);
}

// The settings file as it is now; nothing when it cannot be read or parsed.
std::optional<Json> fileDocument(const std::string& path)
{
    try {
        return json::parse(readWholeFile(path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The file's keys that the application does not read, such as a misspelt one.
size_t otherKeys(const Json& document)
{
    size_t count = 0;
    for (const auto& [name, value] : document.items()) {
        const bool read = std::any_of(keys.begin(), keys.end(), [&](const Key& key) { return name == key.name; });
        count += read ? 0 : 1;
    }
    return count;
}

// Why the settings file is not saved, where it is left as it is.
std::optional<std::string> leftAlone(const std::string& path)
{
    try {
        return UserDefaults::whyLeftAlone(path);
    } catch (const std::system_error& error) {
        return error.what();
    }
}

} // namespace

std::vector<std::string> settingsFileLines(const UserDefaults& defaults, double now)
{
    std::string file = "Settings file: " + fileState(defaults.path(), now);
    const bool present = pathExists(defaults.path());
    const std::optional<Json> document = present ? fileDocument(defaults.path()) : std::nullopt;
    if (const auto why = leftAlone(defaults.path()))
        file += fmt::format("; {}, so the settings are not saved", *why);
    else if (defaults.readPartly())
        file += ", couldn't be read whole at start, so only the settings before the mistake are used";
    std::vector<std::string> lines{file};
    for (const Key& key : keys)
        lines.push_back(fmt::format("  {}: {}", key.name, keyState(defaults, key)));
    if (const size_t others = document && document->is_object() ? otherKeys(*document) : 0)
        lines.push_back(fmt::format("  {} other key{}, not read", others, others == 1 ? "" : "s"));
    return lines;
}

std::vector<std::string> settingsPrivateTexts(const UserDefaults& defaults)
{
    std::vector<std::string> texts;
    for (const Key& key : keys) {
        const Json* value = defaults.value(key.name);
        if (!value || !value->is_string())
            continue;
        if (!key.takes(defaults, *value))
            texts.push_back(value->get<std::string>());
        if (!key.address)
            continue;
        const QUrl address = key.address(defaults);
        if (!address.isValid() || address.host().isEmpty())
            texts.push_back(value->get<std::string>());
        for (const QString& part : {address.userInfo(), address.userName(), address.password(), address.query(),
                                    address.fragment(), address.query(QUrl::FullyEncoded),
                                    address.fragment(QUrl::FullyEncoded)})
            texts.push_back(part.toStdString());
    }
    return texts;
}

} // namespace qv::Diagnostics
