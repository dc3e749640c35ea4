#include "core/sys/Files.h"
#include "tests/app/CatalogFixture.h"
#include "tests/support/CompressedBody.h"
#include "tests/support/PictureFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <functional>

namespace qv {
namespace {

using nlohmann::json;
using test::CatalogFixture;
using test::HttpAnswer;
using test::pictureBytes;
using namespace std::chrono_literals;

constexpr qint64 pictureCap = 256 * 1024;
// Stands for the test's home in a row's document.
constexpr std::string_view homeMark = "@HOME@";

const QByteArray jpeg = pictureBytes("JPG");
const QByteArray png = pictureBytes("PNG");

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string contents(const std::string& path)
{
    return readWholeFile(path);
}

// One catalogue through the store: what is served and planted, the document's
// entries, and what the store holds and the folder keeps afterwards.
struct PictureCase {
    const char* name;
    std::function<void(CatalogFixture&)> prepare;
    json images;
    std::vector<std::string> ids;
    std::set<std::string> names;
    std::function<void(CatalogFixture&)> check = nullptr;
};

std::vector<PictureCase> pictureCases()
{
    return {
        {"a good catalogue",
         [](CatalogFixture& f) {
             f.server.serve("/pics/dunes.jpg", {.body = jpeg});
             f.server.serve("/pics/sunset.png", {.body = png});
         },
         json::array({{{"id", "dunes"}, {"file", "/pics/dunes.jpg"}, {"title", "Dunes"}, {"credit", "A. Photographer"}},
                      {{"id", "Sunset at Dawn!"}, {"file", "/pics/sunset.png"}, {"extra", 1}}}),
         {"dunes", "SunsetatDawn"},
         {"index.json", "dunes.jpg", "SunsetatDawn.png"},
         [](CatalogFixture& f) {
             const auto& items = f.store().items();
             EXPECT_EQ(items[0], (Catalog::Item{"dunes", "Dunes", "A. Photographer", f.folder() + "/dunes.jpg"}));
             EXPECT_EQ(items[1], (Catalog::Item{"SunsetatDawn", "Sunsetatdawn", std::nullopt,
                                                f.folder() + "/SunsetatDawn.png"}));
             EXPECT_TRUE(contents(f.folder() + "/dunes.jpg") == jpeg.toStdString());
             const Catalog::Index index = Catalog::read(f.home.path());
             EXPECT_EQ(index.items, items);
             EXPECT_EQ(index.fetchedAt, f.clock.now());
             EXPECT_EQ(f.store().fetchedAt(), f.clock.now());
         }},
        {"a relative file resolves beside the document and keeps a lower-case extension",
         [](CatalogFixture& f) { f.server.serve("/wallpapers/images/a.JPG", {.body = jpeg}); },
         json::array({{{"id", "a"}, {"file", "images/a.JPG"}}}),
         {"a"},
         {"index.json", "a.jpg"}},
        {"a bad extension is skipped without a request",
         [](CatalogFixture& f) {
             f.server.serve("/pics/anim.gif", {.body = jpeg});
             f.server.serve("/pics/plain", {.body = jpeg});
         },
         json::array({{{"id", "anim"}, {"file", "/pics/anim.gif"}}, {{"id", "plain"}, {"file", "/pics/plain"}}}),
         {},
         {"index.json"},
         [](CatalogFixture& f) { EXPECT_EQ(f.server.requests().size(), 1u); }},
        {"the extension is read from the address's path, whatever its query and fragment say",
         [](CatalogFixture& f) {
             f.server.serve("/pics/dunes.jpg?sig=3f9a.c2&expires=1700000000", {.body = jpeg});
             f.server.serve("/pics/sunset.png", {.body = png});
             f.server.serve("/pics/anim.gif?as=.jpg", {.body = jpeg});
         },
         json::array({{{"id", "dunes"}, {"file", "/pics/dunes.jpg?sig=3f9a.c2&expires=1700000000"}},
                      {{"id", "sunset"}, {"file", "/pics/sunset.png#large"}},
                      {{"id", "anim"}, {"file", "/pics/anim.gif?as=.jpg"}}}),
         {"dunes", "sunset"},
         {"index.json", "dunes.jpg", "sunset.png"},
         [](CatalogFixture& f) {
             EXPECT_TRUE(contents(f.folder() + "/dunes.jpg") == jpeg.toStdString());
             EXPECT_EQ(f.server.requestsFor("/pics/anim.gif?as=.jpg"), 0u);
         }},
        {"a 404 is skipped and the rest kept",
         [](CatalogFixture& f) { f.server.serve("/pics/b.png", {.body = png}); },
         json::array({{{"id", "a"}, {"file", "/pics/missing.jpg"}}, {{"id", "b"}, {"file", "/pics/b.png"}}}),
         {"b"},
         {"index.json", "b.png"}},
        {"an oversized picture is cut off while it downloads",
         [](CatalogFixture& f) { f.server.serve("/pics/huge.jpg", {.streamed = 64 * 1024 * 1024}); },
         json::array({{{"id", "huge"}, {"file", "/pics/huge.jpg"}}}),
         {},
         {"index.json"},
         [](CatalogFixture& f) { EXPECT_LT(f.server.streamedBytes(), 32 * 1024 * 1024); }},
        {"an oversized picture that says so up front",
         [](CatalogFixture& f) {
             f.server.serve("/pics/big.jpg", {.body = QByteArray(pictureCap + 1, 'x')});
         },
         json::array({{{"id", "big"}, {"file", "/pics/big.jpg"}}}),
         {},
         {"index.json"}},
        {"a non-picture with a .jpg name never takes the name",
         [](CatalogFixture& f) { f.server.serve("/pics/fake.jpg", {.body = "<html>not a picture</html>"}); },
         json::array({{{"id", "fake"}, {"file", "/pics/fake.jpg"}}}),
         {},
         {"index.json"}},
        {"a picture whose header claims 2 gigapixels is never decoded",
         [](CatalogFixture& f) {
             f.server.serve("/pics/bomb.jpg", {.body = test::progressiveJpegClaiming({46000, 46000})});
             f.server.serve("/pics/b.png", {.body = png});
         },
         json::array({{{"id", "bomb"}, {"file", "/pics/bomb.jpg"}}, {{"id", "b"}, {"file", "/pics/b.png"}}}),
         {"b"},
         {"index.json", "b.png"}},
        {"a redirect to plain http elsewhere is not followed",
         [](CatalogFixture& f) {
             f.server.redirect("/pics/moved.jpg", QUrl("http://192.0.2.1/moved.jpg"));
             f.server.redirect("/pics/near.jpg", f.server.url("/pics/near-here.jpg"));
             f.server.serve("/pics/near-here.jpg", {.body = jpeg});
         },
         json::array({{{"id", "moved"}, {"file", "/pics/moved.jpg"}}, {{"id", "near"}, {"file", "/pics/near.jpg"}}}),
         {"near"},
         {"index.json", "near.jpg"}},
        {"an absolute file:// or ftp:// address is never fetched",
         [](CatalogFixture& f) { f.home.write("secret.jpg", jpeg.toStdString()); },
         json::array({{{"id", "local"}, {"file", "file://" + std::string(homeMark) + "/secret.jpg"}},
                      {{"id", "far"}, {"file", "ftp://127.0.0.1/x.jpg"}}}),
         {},
         {"index.json"}},
        {"an id with ../ stays a name inside the folder",
         [](CatalogFixture& f) { f.server.serve("/pics/e.png", {.body = png}); },
         json::array({{{"id", "../../evil"}, {"file", "/pics/e.png"}}, {{"id", "../"}, {"file", "/pics/e.png"}}}),
         {"evil"},
         {"index.json", "evil.png"},
         [](CatalogFixture& f) {
             EXPECT_FALSE(pathExists(f.home / "evil.png"));
             EXPECT_FALSE(pathExists(f.home / ".quorvalent/evil.png"));
         }},
        {"symlinks planted in the folder are removed, never followed",
         [](CatalogFixture& f) {
             f.server.serve("/pics/dunes.jpg", {.body = jpeg});
             f.home.write("outside/keep.jpg", png.toStdString());
             f.home.write("outside/inner/keep.txt", "mine");
             f.home.makeFolder(".quorvalent/catalog/stray");
             f.home.write(".quorvalent/catalog/stray/old.jpg", "old");
             ASSERT_EQ(::symlink((f.home / "outside/keep.jpg").c_str(), (f.folder() + "/dunes.jpg").c_str()), 0);
             ASSERT_EQ(::symlink((f.home / "outside").c_str(), (f.folder() + "/linked").c_str()), 0);
             ASSERT_EQ(::symlink((f.home / "outside").c_str(), (f.folder() + "/stray/deeper").c_str()), 0);
         },
         json::array({{{"id", "dunes"}, {"file", "/pics/dunes.jpg"}}}),
         {"dunes"},
         {"index.json", "dunes.jpg"},
         [](CatalogFixture& f) {
             EXPECT_TRUE(isRegularFile(f.folder() + "/dunes.jpg"));
             EXPECT_TRUE(contents(f.folder() + "/dunes.jpg") == jpeg.toStdString());
             EXPECT_TRUE(contents(f.home / "outside/keep.jpg") == png.toStdString());
             EXPECT_EQ(contents(f.home / "outside/inner/keep.txt"), "mine");
             EXPECT_EQ(f.server.requestsFor("/pics/dunes.jpg"), 1u);
         }},
        {"a picture on disk is used as it is, and two ids of one name share it",
         [](CatalogFixture& f) {
             f.home.write(".quorvalent/catalog/kept.jpg", "older bytes");
             f.server.serve("/pics/twin.png", {.body = png});
         },
         json::array({{{"id", "kept"}, {"file", "/pics/kept.jpg"}},
                      {{"id", "twin"}, {"file", "/pics/twin.png"}},
                      {{"id", "tw in"}, {"file", "/pics/twin.png"}}}),
         {"kept", "twin", "twin"},
         {"index.json", "kept.jpg", "twin.png"},
         [](CatalogFixture& f) {
             EXPECT_EQ(contents(f.folder() + "/kept.jpg"), "older bytes");
             EXPECT_EQ(f.server.requestsFor("/pics/kept.jpg"), 0u);
             EXPECT_EQ(f.server.requestsFor("/pics/twin.png"), 1u);
         }},
        {"an empty catalogue empties the folder but for the index",
         [](CatalogFixture& f) {
             f.home.write(".quorvalent/catalog/old.jpg", "old");
             f.home.write(".quorvalent/catalog/.download-abc", "left by a crash");
         },
         json::array(),
         {},
         {"index.json"}},
    };
}

TEST(CatalogPictures, EachCatalogueGivesItsItemsAndLeavesOnlyThemInTheFolder)
{
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(c.name);
        CatalogFixture f;
        f.home.makeFolder(".quorvalent/catalog");
        c.prepare(f);
        std::string document = json{{"images", c.images}}.dump();
        // Rows that name the home's own files get its path here.
        for (size_t at; (at = document.find(homeMark)) != std::string::npos;)
            document.replace(at, homeMark.size(), f.home.path());
        f.serveDocument(QByteArray::fromStdString(document));
        CatalogStore& store = f.store({.pictureBytes = pictureCap});
        ASSERT_TRUE(f.refreshed(store));
        EXPECT_EQ(f.ids(), c.ids);
        EXPECT_EQ(f.names(), c.names);
        EXPECT_TRUE(f.logLines().empty());
        for (const Catalog::Item& item : store.items())
            EXPECT_TRUE(isRegularFile(item.path)) << item.path;
        if (c.check)
            c.check(f);
    }
}

// A picture left out says why in the debug log, with the download's own
// cause: a refusal or a failed transfer never passes for a status the server
// did not send, nor for a file that is not a picture.
TEST(CatalogPictures, ASkippedPictureTellsItsCause)
{
    const struct {
        const char* name;
        HttpAnswer answer;
        std::string line; // "{}" stands for the server's http://127.0.0.1:port
        CatalogLimits limits = {};
    } cases[] = {
        {"a 404", {.status = 404, .body = "gone"}, "Wallpaper catalogue: p.jpg not fetched (HTTP 404)"},
        {"a trickle past the deadline", {.body = jpeg, .trickle = 20ms},
         "Wallpaper catalogue: p.jpg not fetched: {}/pics/p.jpg took longer than 0.3 s", {.pictureDeadline = 300ms}},
        {"a gzip bomb",
         {.body = test::gzipped(QByteArray(64 << 20, '\0')), .headers = {{"Content-Encoding", "gzip"}}},
         "Wallpaper catalogue: p.jpg not fetched: {}/pics/p.jpg is compressed (gzip), which is not accepted"},
        {"a body cut off", {.body = jpeg.left(20), .headers = {{"Content-Length", "100000"}}, .trickle = 1ms},
         "Wallpaper catalogue: p.jpg not fetched: Connection closed"},
        {"a whole reply that is no picture", {.body = "<html>"},
         "Wallpaper catalogue: p.jpg is not a picture that can be read (Unsupported image format)"},
        {"a picture whose header claims 2 gigapixels", {.body = test::progressiveJpegClaiming({46000, 46000})},
         "Wallpaper catalogue: p.jpg is too large: 46000 × 46000 pixels, more than 250 megapixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogFixture f;
        f.server.serve("/pics/p.jpg", c.answer);
        f.serveDocument(R"({"images":[{"id":"p","file":"/pics/p.jpg"}]})");
        CatalogStore& store = f.store(c.limits);
        ASSERT_TRUE(f.refreshed(store));
        EXPECT_TRUE(store.items().empty());
        EXPECT_EQ(f.names(), std::set<std::string>{"index.json"});
        const std::string base = f.server.url("").toString().toStdString();
        EXPECT_EQ(f.logLines(true), std::vector<std::string>{fmt::format(fmt::runtime(c.line), base)});
    }
}

// More than Qt decodes whole by default, and an ordinary photo of a phone.
TEST(CatalogPictures, ALargePhotoIsTaken)
{
    CatalogFixture f;
    const QByteArray photo = test::photoJpeg({8000, 6000});
    f.server.serve("/pics/phone.jpg", {.body = photo});
    f.serveDocument(QByteArray::fromStdString(json{{"images", {{{"id", "phone"}, {"file", "/pics/phone.jpg"}}}}}.dump()));
    CatalogStore& store = f.store();
    ASSERT_TRUE(f.refreshed(store));
    EXPECT_EQ(f.ids(), std::vector<std::string>{"phone"});
    EXPECT_TRUE(contents(f.folder() + "/phone.jpg") == photo.toStdString());
}

} // namespace
} // namespace qv
