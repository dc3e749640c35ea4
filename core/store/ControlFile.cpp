/*
 * Turns the control document into JSON and back. In decoding, a helper for each kind of value
 * reports a key as absent, good or bad and fills its output only when good. decodeControlFile
 * gathers the reports, refuses the document on a bad one, and then requires the two mandatory
 * keys. Keys it does not look up have no effect, and the age of the document is not judged here.
 */
#include "core/store/ControlFile.h"

#include "core/model/JsonFields.h"

namespace qv {

using json::Json;

std::string encodeControlFile(const ControlFile& file)
{
    Json object{{"paused", file.paused}, {"updatedAt", file.updatedAt}};
    // Only an unset optional loses its key. One that holds false or an empty list is still
    // written, so a reader can tell empty from unset.
    if (file.focus)
        object["focus"] = *file.focus;
    if (file.raiseForPassword)
        object["raiseForPassword"] = *file.raiseForPassword;
    if (file.asking)
        object["asking"] = *file.asking;
    if (file.alive)
        object["alive"] = *file.alive;
    if (file.running)
        object["running"] = *file.running;
    return json::compact(object);
}

namespace {

// Present-and-null counts as absent; present with another type spoils the document.
enum class Presence { absent, good, bad };

// The list is built aside and moved out at the end, so a bad element, as in ["a", 1], leaves the
// output unset rather than half filled. An empty array is good.
Presence stringList(const Json& document, std::string_view key, std::optional<std::vector<std::string>>& out)
{
    const Json* value = json::member(document, key);
    if (!value)
        return Presence::absent;
    if (!value->is_array())
        return Presence::bad;
    std::vector<std::string> list;
    for (const Json& element : *value) {
        if (!element.is_string())
            return Presence::bad;
        list.push_back(element.get<std::string>());
    }
    out = std::move(list);
    return Presence::good;
}

Presence stringMap(const Json& document, std::string_view key, std::optional<std::map<std::string, std::string>>& out)
{
    const Json* value = json::member(document, key);
    if (!value)
        return Presence::absent;
    if (!value->is_object())
        return Presence::bad;
    std::map<std::string, std::string> map;
    for (const auto& [id, text] : value->items()) {
        if (!text.is_string())
            return Presence::bad;
        map.emplace(id, text.get<std::string>());
    }
    out = std::move(map);
    return Presence::good;
}

// The test passed in has to suit T, because it is the only check before the conversion. With
// is_number and double, both 12 and 12.5 are accepted.
template <typename T>
Presence scalar(const Json& document, std::string_view key, bool (Json::*test)() const noexcept, std::optional<T>& out)
{
    const Json* value = json::member(document, key);
    if (!value)
        return Presence::absent;
    if (!(value->*test)())
        return Presence::bad;
    out = value->get<T>();
    return Presence::good;
}

} // namespace

std::optional<ControlFile> decodeControlFile(std::string_view bytes)
{
    const auto document = json::parse(bytes);
    if (!document || !document->is_object())
        return std::nullopt;
    ControlFile file;
    // These two go through optionals first, since the plain fields in ControlFile could not show
    // that a key was missing.
    std::optional<std::vector<std::string>> paused;
    std::optional<double> updatedAt;
    const Presence results[] = {
        stringList(*document, "paused", paused),
        scalar(*document, "updatedAt", &Json::is_number, updatedAt),
        scalar(*document, "focus", &Json::is_string, file.focus),
        scalar(*document, "raiseForPassword", &Json::is_boolean, file.raiseForPassword),
        stringMap(*document, "asking", file.asking),
        stringList(*document, "alive", file.alive),
        stringList(*document, "running", file.running),
    };
    for (const Presence result : results) {
        if (result == Presence::bad)
            return std::nullopt;
    }
    // An absent key passes the loop above, so {"paused": null, "updatedAt": 5} is refused only
    // here.
    if (!paused || !updatedAt)
        return std::nullopt;
    file.paused = std::move(*paused);
    file.updatedAt = *updatedAt;
    return file;
}

} // namespace qv
