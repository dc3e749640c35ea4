#include "core/store/Catalog.h"
#include "core/store/CatalogRemote.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Image = Catalog::Remote::Image;

TEST(CatalogRemote, DecodesTheImagesAndIgnoresOtherKeys)
{
    const auto remote = Catalog::decodeRemote(R"({"version": 2, "images": [
        {"id": "dunes", "file": "images/dunes.jpg", "title": "Dunes", "credit": "A. B.", "size": 3},
        {"id": "sea", "file": "https://cdn.example.org/sea.png", "title": null}
    ]})");
    ASSERT_TRUE(remote.has_value());
    EXPECT_EQ(remote->images, (std::vector<Image>{{"dunes", "images/dunes.jpg", "Dunes", "A. B."},
                                                  {"sea", "https://cdn.example.org/sea.png", std::nullopt, std::nullopt}}));
    EXPECT_EQ(Catalog::decodeRemote(R"({"images": []})"), Catalog::Remote{});
}

TEST(CatalogRemote, OneBadEntryFailsTheWholeDocument)
{
    const char* bad[] = {
        "",
        "not json",
        "[]",
        R"({})",
        R"({"images": {}})",
        R"({"images": [{"file": "a.jpg"}]})",
        R"({"images": [{"id": "a"}]})",
        R"({"images": [{"id": 1, "file": "a.jpg"}]})",
        R"({"images": [{"id": "a", "file": ["a.jpg"]}]})",
        R"({"images": [{"id": "a", "file": "a.jpg", "credit": 5}]})",
        R"({"images": [{"id": "a", "file": "a.jpg"}, "b"]})",
        "{\"images\": [{\"id\": \"caf\xe9\", \"file\": \"a.jpg\"}]}", // not UTF-8
    };
    for (const char* document : bad)
        EXPECT_EQ(Catalog::decodeRemote(document), std::nullopt) << document;
}

// 36,000 entries naming one small picture fit in a megabyte.
TEST(CatalogRemote, MoreEntriesThanAnyRealCatalogueFailTheWholeDocument)
{
    const auto document = [](size_t count) {
        std::string text = R"({"images": [)";
        for (size_t i = 0; i < count; ++i)
            text += std::string(i ? "," : "") + R"({"id": "p)" + std::to_string(i) + R"(", "file": "a.jpg"})";
        return text + "]}";
    };
    const auto full = Catalog::decodeRemote(document(Catalog::maxItems));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->images.size(), Catalog::maxItems);
    EXPECT_EQ(Catalog::decodeRemote(document(Catalog::maxItems + 1)), std::nullopt);
    EXPECT_EQ(Catalog::decodeRemote(document(36000)), std::nullopt);
}

TEST(CatalogRemote, IdsBecomeNamesThatCannotLeaveTheFolder)
{
    const struct {
        const char* id;
        const char* name;
        const char* title; // of an entry without one
    } cases[] = {
        {"dunes", "dunes", "Dunes"},
        {"Sunset at Dawn!", "SunsetatDawn", "Sunsetatdawn"},
        {"../../etc/passwd", "etcpasswd", "Etcpasswd"},
        {"a/b\\c.d", "abcd", "Abcd"},
        {"north-sea_2", "north-sea_2", "North-sea_2"},
        {"2nd-pier", "2nd-pier", "2nd-pier"},
        {"CAFÉ", "CAFÉ", "Café"},
        {"cafe\u0301 \u2116 5", "cafe\u03015", "Cafe\u03015"},   // the accent stays with its letter
        {"\u0645\u0648\u062c", "\u0645\u0648\u062c", "\u0645\u0648\u062c"}, // letters of any script
        {"a\u202Eb\u0007c", "abc", "Abc"},                      // controls go
        {"...", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const std::string name = Catalog::sanitizedId(c.id);
        EXPECT_EQ(name, c.name) << c.id;
        EXPECT_EQ(Catalog::defaultTitle(name), c.title) << c.id;
    }
}

TEST(CatalogRemote, OnlyPictureExtensionsAndLowerCased)
{
    const struct {
        const char* path;
        std::optional<std::string> extension;
    } cases[] = {
        {"images/a.JPG", "jpg"},
        {"a.jpeg", "jpeg"},
        {"/wallpapers/b.PNG", "png"},
        {"c.heic", "heic"},
        {"d.webp", "webp"},
        {"e.gif", std::nullopt},
        {"noextension", std::nullopt},
        {"folder.jpg/", "jpg"},
        {".jpg", std::nullopt},
        {"/a.jpg?size=large", std::nullopt}, // a path; the query is no part of it
        {"/v1.2/a", std::nullopt},
        {"a.", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Catalog::pictureExtension(c.path), c.extension) << c.path;
}

} // namespace
} // namespace qv
