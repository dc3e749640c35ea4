#include "scene/logic/AgentIcon.h"

#include "core/text/Unicode.h"

namespace qv {

std::string AgentIcon::key(std::string_view agent)
{
    return unicode::lettersAndNumbers(unicode::lowercase(agent));
}

std::string AgentIcon::resourceName(std::string_view key)
{
    std::string name(resourcePrefix);
    name.append(key).append(".").append(resourceExtension);
    return name;
}

std::optional<AgentIcon::Picture> AgentIcon::image(std::string_view agent)
{
    std::string k = key(agent);
    if (const auto found = m_cache.find(k); found != m_cache.end())
        return found->second;
    std::optional<Picture> picture = m_lookup ? m_lookup(resourceName(k)) : std::nullopt;
    m_cache.emplace(std::move(k), picture);
    return picture;
}

} // namespace qv
