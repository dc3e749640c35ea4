/*
 * Stores the list of downloaded pictures as JSON and picks one of them for each day. Reading
 * passes the bytes through decode, which takes the whole document or nothing, and nothing becomes
 * an empty index. The daily choice is computed afresh from the date and the pictures still
 * present, so no record of the last one shown is kept.
 */
#include "core/store/Catalog.h"

#include "core/store/Document.h"
#include "core/store/StateFolder.h"
#include "core/store/StrictJson.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <algorithm>

namespace qv::Catalog {

using json::Json;

std::string encode(const Index& index)
{
    Json items = Json::array();
    for (const Item& item : index.items) {
        Json object{{"id", item.id}, {"title", item.title}, {"path", item.path}};
        if (item.credit)
            object["credit"] = *item.credit;
        items.push_back(std::move(object));
    }
    return json::compact(Json{{"items", std::move(items)}, {"fetchedAt", index.fetchedAt}});
}

namespace {

std::optional<Item> decodeItem(const Json& value)
{
    StrictObject fields(value);
    Item item;
    auto id = fields.requiredString("id");
    auto title = fields.requiredString("title");
    item.credit = fields.optionalString("credit");
    auto path = fields.requiredString("path");
    // This one check covers all four reads and must come before the required values are
    // dereferenced.
    if (!fields.ok())
        return std::nullopt;
    item.id = std::move(*id);
    item.title = std::move(*title);
    item.path = std::move(*path);
    return item;
}

} // namespace

std::optional<Index> decode(std::string_view bytes)
{
    const auto document = json::parse(bytes);
    if (!document)
        return std::nullopt;
    StrictObject fields(*document);
    const auto fetchedAt = fields.requiredNumber("fetchedAt");
    const Json* items = json::member(*document, "items");
    // A list of 1000 items passes and one of 1001 is refused.
    if (!fields.ok() || !items || !items->is_array() || items->size() > maxItems)
        return std::nullopt;
    Index index;
    index.fetchedAt = *fetchedAt;
    for (const Json& value : *items) {
        auto item = decodeItem(value);
        if (!item)
            return std::nullopt;
        index.items.push_back(std::move(*item));
    }
    return index;
}

std::string folder(const std::string& home)
{
    return Background::file(home, "catalog");
}

namespace {

std::string indexPath(const std::string& home)
{
    return joinPath(folder(home), indexName);
}

} // namespace

Index read(const std::string& home)
{
    return readDocument(indexPath(home), &decode).value_or(Index{});
}

void write(const std::string& home, const Index& index)
{
    // The encoding is handed over as a function so that it runs inside storeDocument's own error
    // handling.
    storeDocument(home, folder(home), indexPath(home), [&] { return encode(index); }, ALog::catalog,
                  "the catalogue index");
}

long long dayCount(double date, const Clock& clock)
{
    constexpr double epoch = 0;
    const double start = clock.startOfLocalDay(date);
    // Subtracting day numbers rather than dividing seconds by 86400 keeps a 23 or 25 hour day, at
    // a clock change, counting as one.
    const long long calendarDays = daysFromCivil(clock.localDate(start)) - daysFromCivil(clock.localDate(epoch));
    // Whole days between two instants, truncated toward zero: going forward,
    // the last day is not whole when the epoch instant lies after its
    // day's local midnight.
    const double epochTimeOfDay = epoch - clock.startOfLocalDay(epoch);
    // At UTC-5 the epoch is 19:00 on 31 December, so 1 January starts 5 hours later: one calendar
    // day apart, but 0 whole days. Negative differences need no correction, as the extra part of a
    // day truncates away.
    if (calendarDays > 0 && epochTimeOfDay > 0)
        return calendarDays - 1;
    return calendarDays;
}

std::optional<Item> today(const std::string& home, double date, const Clock& clock)
{
    const std::string pictures = folder(home);
    std::vector<Item> kept;
    for (Item& item : read(home).items) {
        // The index names files of its own folder; a path that leads
        // elsewhere is not a catalogue picture.
        if (isBeneath(item.path, pictures) && pathExists(item.path))
            kept.push_back(std::move(item));
    }
    // This also keeps n below from being zero, which the remainder could not take.
    if (kept.empty())
        return std::nullopt;
    // Sorting by id makes the choice independent of the order in the index; equal ids keep their
    // index order.
    std::stable_sort(kept.begin(), kept.end(), [](const Item& a, const Item& b) { return a.id < b.id; });
    const auto n = static_cast<long long>(kept.size());
    // The remainder of a negative count is negative, so n is added and the remainder taken again:
    // day -1 with 3 pictures gives -1, then 2, the last picture.
    const long long position = ((dayCount(date, clock) % n) + n) % n;
    return kept[static_cast<size_t>(position)];
}

} // namespace qv::Catalog
