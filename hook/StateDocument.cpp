#include "hook/StateDocument.h"

#include "core/sys/Files.h"

#include <algorithm>
#include <exception>

namespace qv::StateDocument {

using json::Json;

Json load(std::string_view bytes)
{
    auto root = json::parse(bytes);
    if (!root || !root->is_object())
        return Json::object();
    return std::move(*root);
}

Json read(const std::string& path)
{
    try {
        return load(readWholeFile(path));
    } catch (const std::exception&) {
        return Json::object();
    }
}

const Json& sessionsIn(const Json& root)
{
    static const Json none = Json::object();
    const Json* sessions = json::member(root, "sessions");
    return sessions && sessions->is_object() ? *sessions : none;
}

Json takePrunedSessions(Json& root, double now)
{
    Json kept = Json::object();
    const auto sessions = root.find("sessions");
    if (sessions == root.end() || !sessions->is_object())
        return kept;
    for (auto& [id, record] : sessions->items()) {
        const auto updatedAt = json::numberAt(record, "updatedAt");
        if (updatedAt && *updatedAt > now - keepFor)
            kept[id] = std::move(record);
    }
    return kept;
}

Json prunedEnded(const Json& root, double now)
{
    Json kept = Json::object();
    const Json* ended = json::member(root, "ended");
    if (!ended || !ended->is_object())
        return kept;
    if (!std::all_of(ended->begin(), ended->end(), [](const Json& at) { return at.is_number(); }))
        return kept;
    for (const auto& [id, at] : ended->items())
        if (at.get<double>() > now - keepFor)
            kept[id] = at;
    return kept;
}

std::string serialise(const Json& root)
{
    // The default object type is a std::map, so keys come out sorted. A "/"
    // can only stand inside a string, so escaping it in the text is safe.
    const std::string text = json::compact(root);
    std::string escaped;
    escaped.reserve(text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '/')));
    size_t start = 0;
    for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', start)) {
        escaped.append(text, start, slash - start).append("\\/");
        start = slash + 1;
    }
    return escaped.append(text, start);
}

} // namespace qv::StateDocument
