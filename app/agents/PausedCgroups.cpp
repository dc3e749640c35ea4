#include "app/agents/PausedCgroups.h"

#include "core/model/JsonFields.h"
#include "core/store/Document.h"
#include "core/store/StateFolder.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <utility>

namespace qv {

using json::Json;

namespace {

// Changes at every boot; cgroups and the ids of their folders do not outlive one.
std::string bootId()
{
    const auto text = readKernelFile("/proc/sys/kernel/random/boot_id");
    return text ? std::string(text->substr(0, text->find('\n'))) : std::string();
}

std::optional<uint64_t> unsignedIn(const Json& value)
{
    return value.is_number_unsigned() ? std::optional(value.get<uint64_t>()) : std::nullopt;
}

Json keyJson(ProcessKey key)
{
    return Json::array({key.pid, key.startTime});
}

std::optional<ProcessKey> keyIn(const Json& value, size_t at)
{
    if (!value.is_array() || value.size() < at + 2 || !value[at].is_number_integer())
        return std::nullopt;
    const int64_t pid = value[at].get<int64_t>();
    const auto start = unsignedIn(value[at + 1]);
    if (pid < 1 || pid > INT32_MAX || !start)
        return std::nullopt;
    return ProcessKey{static_cast<int32_t>(pid), *start};
}

std::optional<PausedCgroups::Entry> entryIn(const Json& value)
{
    const auto cgroup = json::stringAt(value, "cgroup");
    const Json* folder = json::member(value, "folder");
    const Json* root = json::member(value, "root");
    const Json* origins = json::member(value, "origins");
    const auto folderId = folder ? unsignedIn(*folder) : std::nullopt;
    const auto rootKey = root ? keyIn(*root, 0) : std::nullopt;
    if (!cgroup || !cgroup->starts_with('/') || !folderId || !rootKey || !origins || !origins->is_array())
        return std::nullopt;
    PausedCgroups::Entry entry{*cgroup, *folderId, *rootKey, {}};
    for (const Json& origin : *origins) {
        const auto member = keyIn(origin, 0);
        if (!member || origin.size() != 3 || !origin[2].is_string())
            return std::nullopt;
        entry.origins[*member] = origin[2].get<std::string>();
    }
    return entry;
}

} // namespace

PausedCgroups::PausedCgroups(std::string home) : m_home(std::move(home)), m_boot(bootId())
{
    if (m_home.empty())
        return;
    const auto text = readIfPossible(Background::file(m_home, fileName));
    if (auto entries = text ? decode(*text, m_boot) : std::nullopt)
        m_entries = std::move(*entries);
}

PausedCgroups::Entry* PausedCgroups::find(const std::string& cgroup)
{
    return const_cast<Entry*>(std::as_const(*this).find(cgroup));
}

const PausedCgroups::Entry* PausedCgroups::find(const std::string& cgroup) const
{
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.cgroup == cgroup; });
    return it == m_entries.end() ? nullptr : &*it;
}

PausedCgroups::Entry* PausedCgroups::ofRoot(ProcessKey root)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.root == root; });
    return it == m_entries.end() ? nullptr : &*it;
}

void PausedCgroups::add(Entry entry)
{
    remove(entry.cgroup);
    m_entries.push_back(std::move(entry));
    save();
}

void PausedCgroups::remove(const std::string& cgroup)
{
    const auto removed = std::erase_if(m_entries, [&](const Entry& e) { return e.cgroup == cgroup; });
    if (removed > 0)
        save();
}

std::string PausedCgroups::encode(const std::string& boot, const std::vector<Entry>& entries)
{
    Json list = Json::array();
    for (const Entry& entry : entries) {
        Json origins = Json::array();
        for (const auto& [member, from] : entry.origins)
            origins.push_back(Json::array({member.pid, member.startTime, from}));
        list.push_back(Json{{"cgroup", entry.cgroup},
                            {"folder", entry.folderId},
                            {"root", keyJson(entry.root)},
                            {"origins", std::move(origins)}});
    }
    return json::compact(Json{{"boot", boot}, {"cgroups", std::move(list)}});
}

std::optional<std::vector<PausedCgroups::Entry>> PausedCgroups::decode(std::string_view text, const std::string& boot)
{
    const auto document = json::parse(text);
    const Json* list = document ? json::member(*document, "cgroups") : nullptr;
    if (!list || !list->is_array())
        return std::nullopt;
    // Made before this boot: gone with it.
    if (json::stringAt(*document, "boot") != boot || boot.empty())
        return std::vector<Entry>{};
    std::vector<Entry> entries;
    for (const Json& value : *list) {
        auto entry = entryIn(value);
        if (!entry)
            return std::nullopt;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

void PausedCgroups::save() const
{
    if (m_home.empty())
        return;
    storeDocument(m_home, Background::dir(m_home), Background::file(m_home, fileName),
                  [this] { return encode(m_boot, m_entries); }, ALog::control, "the paused agents' cgroups");
}

} // namespace qv
