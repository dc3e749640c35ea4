#include "app/agents/PausedCgroups.h"

#include "app/agents/CgroupFs.h"
#include "core/model/JsonFields.h"
#include "core/store/Document.h"
#include "core/store/SetAside.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"
#include "core/sys/Clock.h"
#include "core/sys/Files.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace qv {

using json::Json;

namespace {

// The longest text of a process's ids, "[2147483647,18446744073709551615,",
// with what separates two of them and closes one.
constexpr size_t keyTextBound = 36;
// The same for what an entry holds besides its cgroup and its origins.
constexpr size_t entryTextBound = 96;
// A tree forks while it moves in: room for twice the processes asked for.
constexpr size_t forkMargin = 2;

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
    if (!cgroup || !folderId || !rootKey || !origins || !origins->is_array())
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

// Shown as it is in the log: no line breaks, nothing that cuts it short.
bool isPrintable(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A cgroup as the kernel names one below its hierarchy: from the root down,
// one folder at a time, no "..", nothing that cuts a file name short; a
// folder beneath the hierarchy's mount, wherever that is.
bool isPlainCgroup(std::string_view cgroup)
{
    constexpr std::string_view anyMount = "/mount";
    return cgroup.starts_with('/') && isPrintable(cgroup) &&
           isBeneath(std::string(anyMount).append(cgroup), anyMount);
}

// Why the entry is none that a pause of this application writes; nothing when
// it is one: the cgroup a pause of its root makes, each process taken in from
// the cgroup that holds it.
std::optional<std::string> whyRefused(const PausedCgroups::Entry& entry)
{
    if (!isPlainCgroup(entry.cgroup))
        return std::string("its cgroup is not a plain path below the hierarchy");
    const std::string inside = parentCgroup(entry.cgroup);
    if (entry.cgroup != PausedCgroups::nameFor(inside, entry.root.pid))
        return fmt::format("it is not the cgroup a pause of process {} makes", entry.root.pid);
    for (const auto& [process, origin] : entry.origins)
        if (origin != inside)
            return fmt::format("process {} would be moved to {}, where a pause took no process from",
                               process.pid, origin);
    return std::nullopt;
}

} // namespace

PausedCgroups::PausedCgroups(std::string home) : m_home(std::move(home)), m_boot(bootId())
{
    if (!m_home.empty())
        load();
}

std::string PausedCgroups::nameFor(const std::string& inside, int32_t root)
{
    return childCgroup(inside, fmt::format("{}{}", namePrefix, root));
}

// Read within sizeLimit, so that a file grown by anyone else costs no more
// than a record of ours would.
void PausedCgroups::load()
{
    std::string text;
    try {
        text = readWholeFile(Background::file(m_home, fileName), sizeLimit);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::no_such_file_or_directory)
            return;
        setAside(error.code() == std::errc::file_too_large
                     ? fmt::format("it holds more than the {} KiB any record of paused agents needs", sizeLimit >> 10)
                     : std::string(error.what()));
        return;
    }
    if (auto entries = decode(text, m_boot))
        m_entries = std::move(*entries);
    else
        setAside("it is no record of paused agents");
}

// Whatever the file holds stays for its owner, beside it, rather than being
// written over by the next pause.
void PausedCgroups::setAside(const std::string& why) const
{
    const std::string path = Background::file(m_home, fileName);
    std::string kept;
    try {
        const auto aside = moveAside(path, SystemClock().now());
        kept = aside ? fmt::format("it is kept as {}", *aside) : std::string("it has gone meanwhile");
    } catch (const std::exception& error) {
        kept = fmt::format("it cannot be set aside: {}", error.what());
    }
    ALog::control.error("Refusing {}: {}; none of the cgroups it names is moved, thawed or removed, and {}", path, why,
                        kept);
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

bool PausedCgroups::hasRoomFor(const std::string& cgroup, size_t processes) const
{
    const size_t perProcess = json::compact(Json(parentCgroup(cgroup))).size() + keyTextBound;
    const size_t entry = json::compact(Json(cgroup)).size() + entryTextBound;
    return encode(m_boot, m_entries).size() + entry + forkMargin * processes * perProcess <= sizeLimit;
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
        const auto why = entry ? whyRefused(*entry) : std::optional<std::string>("it does not decode");
        if (!why) {
            entries.push_back(std::move(*entry));
            continue;
        }
        const std::string which = entry && isPrintable(entry->cgroup) ? " of " + entry->cgroup : std::string();
        ALog::control.error("Refusing the record{} in {}: {}; nothing it names is moved, thawed or removed", which,
                            fileName, *why);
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
