/*
 * Reads the served catalogue document and derives file names, picture types and titles for its
 * entries. One malformed entry makes decodeRemote give nothing, so a caller never gets a partial
 * list. Ids come out as they were sent: sanitizedId is a separate step, needed before one names a
 * file, and defaultTitle works on its result.
 */
#include "core/store/CatalogRemote.h"

#include "core/store/Catalog.h"
#include "core/store/StrictJson.h"
#include "core/sys/Files.h"
#include "core/text/Unicode.h"

#include <algorithm>
#include <array>

namespace qv::Catalog {

using json::Json;

namespace {

std::optional<Remote::Image> decodeImage(const Json& value)
{
    StrictObject fields(value);
    auto id = fields.requiredString("id");
    auto file = fields.requiredString("file");
    auto title = fields.optionalString("title");
    auto credit = fields.optionalString("credit");
    if (!fields.ok())
        return std::nullopt;
    return Remote::Image{std::move(*id), std::move(*file), std::move(title), std::move(credit)};
}

} // namespace

std::optional<Remote> decodeRemote(std::string_view bytes)
{
    const auto document = json::parse(bytes);
    if (!document || !document->is_object())
        return std::nullopt;
    const Json* images = json::member(*document, "images");
    // An empty array is accepted and gives a Remote without images, which is not the same as
    // nothing.
    if (!images || !images->is_array() || images->size() > maxItems)
        return std::nullopt;
    Remote remote;
    for (const Json& value : *images) {
        auto image = decodeImage(value);
        if (!image)
            return std::nullopt;
        remote.images.push_back(std::move(*image));
    }
    return remote;
}

std::string sanitizedId(std::string_view id)
{
    return unicode::lettersAndNumbers(id, U"-_");
}

std::optional<std::string> pictureExtension(std::string_view path)
{
    static constexpr std::array<std::string_view, 5> taken{"jpg", "jpeg", "png", "heic", "webp"};
    const auto extension = pathExtension(path);
    if (!extension)
        return std::nullopt;
    // Lower-casing comes before the search because the list holds lower-case words: "JPG" is taken
    // and returned as "jpg", while "gif" gives nothing.
    std::string lower = unicode::lowercase(*extension);
    if (std::find(taken.begin(), taken.end(), lower) == taken.end())
        return std::nullopt;
    return lower;
}

std::string defaultTitle(std::string_view sanitizedId)
{
    return unicode::capitalized(sanitizedId);
}

} // namespace qv::Catalog
