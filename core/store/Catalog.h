#pragma once

#include "core/sys/Clock.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::Catalog {

// One downloaded picture of the wallpaper catalogue.
struct Item {
    std::string id;                    // letters, digits, "-" and "_"; the base of the file name
    std::string title;
    std::optional<std::string> credit;
    std::string path;                  // in the catalogue folder: id + "." + lower-case extension

    bool operator==(const Item&) const = default;
};

// The most pictures a catalogue may list, far above any real one: a document
// or an index with more is refused whole, as one that breaks any other rule,
// so that a few hundred kilobytes of entries cannot fill the picker with tens
// of thousands of tiles.
inline constexpr size_t maxItems = 1000;

// catalog/index.json
struct Index {
    std::vector<Item> items;  // in the catalogue's order
    double fetchedAt = 0;     // last successful refresh, seconds since 1970

    bool operator==(const Index&) const = default;
};

[[nodiscard]] std::string encode(const Index& index);
// Nothing when a required key is missing, a value has the wrong type, any
// item fails or there are more than maxItems.
[[nodiscard]] std::optional<Index> decode(std::string_view bytes);

// The catalogue folder in the state folder under `home`.
[[nodiscard]] std::string folder(const std::string& home);

// The index's name in that folder.
inline constexpr std::string_view indexName = "index.json";

// The stored index, or an empty one when it is missing or damaged.
[[nodiscard]] Index read(const std::string& home);

// Replaces the index atomically; failures are logged and otherwise ignored.
void write(const std::string& home, const Index& index);

// Whole days of the local calendar from the instant 1970-01-01 00:00 UTC to
// the start of the day that holds `date`. East of UTC the epoch instant falls
// after local midnight, so the first local midnight after it is less than a
// whole day away and still counts 0.
[[nodiscard]] long long dayCount(double date, const Clock& clock);

// The picture of the day that holds `date`: the existing pictures in the
// catalogue folder, sorted by id, taken in turn one per day. Nothing when no
// picture is left.
[[nodiscard]] std::optional<Item> today(const std::string& home, double date, const Clock& clock);

} // namespace qv::Catalog
