#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The pictures of the agents among the application's resources, each found
// once: every answer, a miss as well as a hit, is kept for the life of the
// object, so the scene's redraws never touch the resources again. Main
// thread only: the cache has no lock.
class AgentIcon {
public:
    // Where a view loads a picture from (a resource address).
    using Picture = std::string;
    // Finds a resource by its file name ("agent-claude.png") and loads it;
    // nothing when no place has it or it does not load.
    using Lookup = std::function<std::optional<Picture>(const std::string& resourceName)>;

    static constexpr std::string_view resourcePrefix = "agent-";
    static constexpr std::string_view resourceExtension = "png";

    explicit AgentIcon(Lookup lookup) : m_lookup(std::move(lookup)) {}

    // The agent name lower-cased with only its letters and numbers kept, so
    // "Open Code", "opencode" and "OPEN-CODE" share "opencode".
    [[nodiscard]] static std::string key(std::string_view agent);

    // "agent-" + key + ".png"; "agent-.png" for a key without letters.
    [[nodiscard]] static std::string resourceName(std::string_view key);

    // The agent's picture, or nothing.
    [[nodiscard]] std::optional<Picture> image(std::string_view agent);

    // How many keys have been looked up.
    [[nodiscard]] size_t cachedKeys() const { return m_cache.size(); }

private:
    Lookup m_lookup;
    std::map<std::string, std::optional<Picture>, std::less<>> m_cache;
};

} // namespace qv
