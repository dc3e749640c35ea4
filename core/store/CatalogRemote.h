#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::Catalog {

// The catalogue document that the catalogue endpoint serves.
struct Remote {
    struct Image {
        std::string id;   // stable name; sanitised, it names the file on disk
        std::string file; // an absolute URL or a reference relative to the document's own
        std::optional<std::string> title;
        std::optional<std::string> credit;

        bool operator==(const Image&) const = default;
    };
    std::vector<Image> images; // in the order they are offered

    bool operator==(const Remote&) const = default;
};

// Nothing when "images" is missing, lists more than maxItems entries (see
// Catalog.h), or any entry lacks "id" or "file" or holds a value of the wrong
// type: the document fails as a whole. Other keys are ignored.
[[nodiscard]] std::optional<Remote> decodeRemote(std::string_view bytes);

// The id as a file name: only its letters, numbers, "-" and "_". Never holds a
// slash or a dot, so it cannot name anything outside the catalogue folder; may
// be empty.
[[nodiscard]] std::string sanitizedId(std::string_view id);

// The lower-cased extension of the path of a picture's address, when it is
// one of the picture types the catalogue takes.
[[nodiscard]] std::optional<std::string> pictureExtension(std::string_view path);

// The title of an entry that has none: the sanitised id, capitalised.
[[nodiscard]] std::string defaultTitle(std::string_view sanitizedId);

} // namespace qv::Catalog
