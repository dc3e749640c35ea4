#include "core/store/Depth.h"

#include "core/store/Document.h"
#include "core/store/StateFolder.h"
#include "core/store/StrictJson.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::Depth {

using json::Json;

std::string encode(const Index& index)
{
    Json document = Json::object();
    for (const auto& [path, entry] : index) {
        Json object{{"sourceStamp", entry.sourceStamp}};
        if (entry.cutout)
            object["cutout"] = *entry.cutout;
        if (entry.video)
            object["video"] = *entry.video;
        document[path] = std::move(object);
    }
    return json::compact(document);
}

namespace {

std::optional<Entry> decodeEntry(const Json& value)
{
    StrictObject fields(value);
    Entry entry;
    const auto sourceStamp = fields.requiredNumber("sourceStamp");
    entry.cutout = fields.optionalString("cutout");
    entry.video = fields.optionalString("video");
    if (!fields.ok())
        return std::nullopt;
    entry.sourceStamp = *sourceStamp;
    return entry;
}

} // namespace

std::optional<Index> decode(std::string_view bytes)
{
    const auto document = json::parse(bytes);
    if (!document || !document->is_object())
        return std::nullopt;
    Index index;
    for (const auto& [path, value] : document->items()) {
        auto entry = decodeEntry(value);
        if (!entry)
            return std::nullopt;
        index.emplace(path, std::move(*entry));
    }
    return index;
}

std::string folder(const std::string& home)
{
    return Background::file(home, "depth");
}

std::optional<Entry> currentEntry(const std::string& home, const std::string& path)
{
    const Index index = read(home);
    const auto found = index.find(path);
    if (found == index.end() || stamp(path) != found->second.sourceStamp)
        return std::nullopt;
    return found->second;
}

namespace {

std::string indexPath(const std::string& home)
{
    return joinPath(folder(home), "index.json");
}

// The index is written by our own makers, but a path in it that leads out of
// the depth folder is nothing the scene should draw.
std::optional<std::string> existingInside(const std::string& home, const std::string& path)
{
    if (!isBeneath(path, folder(home)) || !pathExists(path))
        return std::nullopt;
    return path;
}

// Only the files our preparers made: names directly in the depth folder,
// never a folder, and a link is removed itself, not what it points to.
void removeMade(const std::string& home, const std::optional<std::string>& file)
{
    if (!file || parentFolder(*file) != folder(home) || !isBeneath(*file, folder(home)))
        return;
    struct stat status {};
    if (::lstat(file->c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        return;
    // A file already gone is what was wanted; other failures leave a stray
    // file behind, which costs only space.
    (void)::unlink(file->c_str());
}

bool names(const Entry& entry, const std::optional<std::string>& file)
{
    return file && (entry.cutout == file || entry.video == file);
}

void dropVanished(const std::string& home, Index& index)
{
    for (auto it = index.begin(); it != index.end();) {
        if (pathExists(it->first)) {
            ++it;
            continue;
        }
        removeMade(home, it->second.cutout);
        removeMade(home, it->second.video);
        it = index.erase(it);
    }
}

} // namespace

namespace {

// The preparations run side by side and each ends by reading, changing and
// writing the whole index: one at a time, so that none writes over an entry
// another has just recorded.
std::mutex indexUpdate;

} // namespace

void record(const std::string& home, const std::string& path, const Entry& entry)
{
    const std::lock_guard lock(indexUpdate);
    Index index = read(home);
    dropVanished(home, index);
    if (const auto old = index.find(path); old != index.end()) {
        for (const auto& file : {old->second.cutout, old->second.video})
            if (!names(entry, file))
                removeMade(home, file);
    }
    index[path] = entry;
    write(home, index);
}

Index read(const std::string& home)
{
    return readDocument(indexPath(home), &decode).value_or(Index{});
}

void write(const std::string& home, const Index& index)
{
    storeDocument(home, folder(home), indexPath(home), [&] { return encode(index); }, ALog::app, "the depth index");
}

double stamp(const std::string& path)
{
    const auto found = fileStamp(path);
    return found ? found->modifiedSeconds() : 0;
}

std::optional<std::string> cutout(const std::string& home, const std::string& path)
{
    const auto entry = currentEntry(home, path);
    if (!entry || !entry->cutout)
        return std::nullopt;
    return existingInside(home, *entry->cutout);
}

std::optional<std::string> layeredVideo(const std::string& home, const std::string& path)
{
    const auto entry = currentEntry(home, path);
    if (!entry || !entry->cutout || !entry->video)
        return std::nullopt;
    return existingInside(home, *entry->video);
}

} // namespace qv::Depth
