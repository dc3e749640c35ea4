#include "app/model/UserDefaults.h"
#include "core/sys/Files.h"
#include "tests/app/CatalogFixture.h"
#include "tests/app/QtEvents.h"
#include "tests/support/CompressedBody.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <array>
#include <functional>

namespace qv {
namespace {

using test::CatalogFixture;
using test::HttpAnswer;

using namespace std::chrono_literals;

// Stands for the catalogue's address in an expected log line.
constexpr std::string_view urlMark = "@URL@";
// What an address may carry that no log line shows.
constexpr std::array secrets = {"anne-user", "hunter2", "s3cr3t", "frag"};

constexpr const char* goodDocument = R"({"images":[{"id":"new","file":"/pics/new.png"}]})";

// A catalogue fetched earlier: one picture and its index.
void storeEarlierCatalogue(CatalogFixture& f)
{
    f.home.write(".quorvalent/catalog/old.jpg", "old picture");
    Catalog::write(f.home.path(), {{{"old", "Old", std::nullopt, f.folder() + "/old.jpg"}}, 1000});
}

// A port on which nothing listens.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

void redirectChain(CatalogFixture& f, int hops)
{
    for (int i = 1; i <= hops; ++i) {
        const QByteArray from = "/hop" + QByteArray::number(i);
        const QByteArray to = i == hops ? QByteArray(CatalogFixture::documentPath) : "/hop" + QByteArray::number(i + 1);
        f.server.redirect(from, f.server.url(to));
    }
    f.catalogURL = f.server.url("/hop1");
}

// A refresh that fails on the document: the log line it leaves (a prefix of
// it), and nothing else changes.
struct DocumentCase {
    const char* name;
    std::function<void(CatalogFixture&)> serve;
    std::string logLine;
    CatalogLimits limits = {};
};

std::vector<DocumentCase> documentCases()
{
    return {
        {"nothing listens",
         [](CatalogFixture& f) { f.catalogURL = QUrl(QStringLiteral("http://127.0.0.1:%1/c.json").arg(closedPort())); },
         "Wallpaper catalogue: network unavailable: Connection refused"},
        {"the server is silent past the time-out", [](CatalogFixture& f) {
             f.server.serve(CatalogFixture::documentPath, {.silent = true});
         },
         "Wallpaper catalogue: network unavailable: nothing came from " + std::string(urlMark) + " for 0.3 s",
         CatalogLimits{.timeout = 300ms}},
        {"the server trickles a byte at a time past the deadline",
         [](CatalogFixture& f) {
             f.server.serve(CatalogFixture::documentPath, {.body = goodDocument, .trickle = 20ms});
         },
         "Wallpaper catalogue: refused: " + std::string(urlMark) + " took longer than 0.3 s",
         CatalogLimits{.documentDeadline = 300ms}},
        {"a document compressed with gzip",
         [](CatalogFixture& f) {
             f.server.serve(CatalogFixture::documentPath,
                            {.body = test::gzipped(goodDocument), .headers = {{"Content-Encoding", "gzip"}}});
         },
         "Wallpaper catalogue: refused: " + std::string(urlMark) + " is compressed (gzip), which is not accepted"},
        {"a deflate bomb",
         [](CatalogFixture& f) {
             f.server.serve(CatalogFixture::documentPath, {.body = test::deflated(QByteArray(64 << 20, '\0')),
                                                           .headers = {{"Content-Encoding", "deflate"}}});
         },
         "Wallpaper catalogue: refused: " + std::string(urlMark) + " is compressed (deflate), which is not accepted"},
        {"an address with a user, a query and a fragment",
         [](CatalogFixture& f) {
             f.server.serve("/wallpapers/catalog.json?sig=s3cr3t&x=1", {.silent = true});
             f.catalogURL = f.server.url("/wallpapers/catalog.json?sig=s3cr3t&x=1#frag");
             f.catalogURL.setUserInfo("anne-user:hunter2");
         },
         "Wallpaper catalogue: network unavailable: nothing came from http://127.0.0.1:@PORT@/wallpapers/catalog.json "
         "for 0.3 s",
         CatalogLimits{.timeout = 300ms}},
        {"a 404", [](CatalogFixture&) {}, "Wallpaper catalogue: bad response (HTTP 404)"},
        {"not JSON", [](CatalogFixture& f) { f.serveDocument("<html>"); }, "Wallpaper catalogue: bad response (HTTP 200)"},
        {"no images", [](CatalogFixture& f) { f.serveDocument(R"({"pictures":[]})"); },
         "Wallpaper catalogue: bad response (HTTP 200)"},
        {"an entry without a file",
         [](CatalogFixture& f) { f.serveDocument(R"({"images":[{"id":"a","file":"/a.png"},{"id":"b"}]})"); },
         "Wallpaper catalogue: bad response (HTTP 200)"},
        {"an id that is a number", [](CatalogFixture& f) { f.serveDocument(R"({"images":[{"id":7,"file":"/a.png"}]})"); },
         "Wallpaper catalogue: bad response (HTTP 200)"},
        {"a title that is not a text",
         [](CatalogFixture& f) { f.serveDocument(R"({"images":[{"id":"a","file":"/a.png","title":["x"]}]})"); },
         "Wallpaper catalogue: bad response (HTTP 200)"},
        {"a document over 1 MiB, streamed without a length",
         [](CatalogFixture& f) { f.server.serve(CatalogFixture::documentPath, {.streamed = 8 << 20}); },
         "Wallpaper catalogue: refused: " + std::string(urlMark) + " holds more than the 1048576 bytes taken"},
        {"a document over 1 MiB, announced",
         [](CatalogFixture& f) { f.serveDocument(QByteArray((1 << 20) + 1, ' ')); },
         "Wallpaper catalogue: refused: " + std::string(urlMark) + " announces 1048577 bytes"},
        {"an address of plain http elsewhere",
         [](CatalogFixture& f) { f.catalogURL = QUrl("http://192.0.2.1/wallpapers/catalog.json"); },
         "Wallpaper catalogue: refused: plain http is taken from this machine only: http://192.0.2.1/"},
        {"an address that is not http at all",
         [](CatalogFixture& f) { f.catalogURL = QUrl("file:///etc/catalog.json"); },
         "Wallpaper catalogue: refused: not a network address"},
        {"an address that is any text",
         [](CatalogFixture& f) { f.catalogURL = QUrl("s3cr3t-token", QUrl::StrictMode); },
         "Wallpaper catalogue: refused: not a network address"},
        {"an address of another scheme with a user, a query and a fragment",
         [](CatalogFixture& f) { f.catalogURL = QUrl("ftp://anne-user:hunter2@127.0.0.1/c.json?sig=s3cr3t#frag"); },
         "Wallpaper catalogue: refused: only https addresses are fetched: ftp://127.0.0.1/c.json"},
        {"an address that does not parse",
         [](CatalogFixture& f) { f.catalogURL = QUrl("https://exa mple.org/c.json?sig=s3cr3t", QUrl::StrictMode); },
         "Wallpaper catalogue: refused: not a valid address"},
        {"a redirect to plain http elsewhere",
         [](CatalogFixture& f) {
             f.server.redirect("/moved.json", QUrl("http://192.0.2.1/catalog.json"));
             f.catalogURL = f.server.url("/moved.json");
         },
         "Wallpaper catalogue: refused: plain http is taken from this machine only: http://192.0.2.1/catalog.json"},
        {"six redirects",
         [](CatalogFixture& f) {
             f.serveDocument(goodDocument);
             redirectChain(f, 6);
         },
         "Wallpaper catalogue: refused: more than 5 redirects"},
    };
}

TEST(CatalogDocument, AFailedDocumentLogsOnceAndChangesNothing)
{
    for (const DocumentCase& c : documentCases()) {
        SCOPED_TRACE(c.name);
        CatalogFixture f;
        f.server.serve("/pics/new.png", {.body = test::pictureBytes("PNG")});
        storeEarlierCatalogue(f);
        const std::string indexBefore = readWholeFile(f.folder() + "/index.json");
        c.serve(f);
        CatalogStore& store = f.store(c.limits);
        const auto itemsBefore = store.items();
        ASSERT_TRUE(f.refreshed(store));
        std::string expected = c.logLine;
        if (const size_t at = expected.find(urlMark); at != std::string::npos)
            expected.replace(at, urlMark.size(), f.catalogURL.toDisplayString().toStdString());
        if (const size_t at = expected.find("@PORT@"); at != std::string::npos)
            expected.replace(at, 6, std::to_string(f.server.url("").port()));
        const auto lines = f.logLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(expected)) << lines[0];
        for (const char* secret : secrets)
            EXPECT_EQ(lines[0].find(secret), std::string::npos) << lines[0];
        EXPECT_EQ(store.items(), itemsBefore);
        EXPECT_EQ(store.fetchedAt(), 1000);
        EXPECT_EQ(readWholeFile(f.folder() + "/index.json"), indexBefore);
        EXPECT_EQ(f.names(), (std::set<std::string>{"index.json", "old.jpg"}));
    }
}

TEST(CatalogDocument, FiveRedirectsAreFollowedAndTheDocumentAskedForFresh)
{
    CatalogFixture f;
    f.server.serve("/pics/new.png", {.body = test::pictureBytes("PNG")});
    f.serveDocument(goodDocument);
    redirectChain(f, 5);
    CatalogStore& store = f.store();
    ASSERT_TRUE(f.refreshed(store));
    EXPECT_EQ(f.ids(), std::vector<std::string>{"new"});
    EXPECT_TRUE(f.logLines().empty());
    const auto& document = f.server.requests()[5];
    EXPECT_EQ(document.path, CatalogFixture::documentPath);
    EXPECT_EQ(document.headers.at("user-agent"), "Quorvalent");
}

TEST(CatalogDocument, ACatalogueFolderThatIsALinkIsNeverWrittenThrough)
{
    CatalogFixture f;
    f.server.serve("/pics/new.png", {.body = test::pictureBytes("PNG")});
    f.serveDocument(goodDocument);
    f.home.write("elsewhere/mine.txt", "mine");
    f.home.makeFolder(".quorvalent");
    ASSERT_EQ(::symlink((f.home / "elsewhere").c_str(), f.folder().c_str()), 0);
    CatalogStore& store = f.store();
    ASSERT_TRUE(f.refreshed(store));
    EXPECT_TRUE(store.items().empty());
    EXPECT_EQ(folderEntries(f.home / "elsewhere"), std::vector<std::string>{"mine.txt"});
    ASSERT_EQ(f.logLines().size(), 1u);
    EXPECT_TRUE(f.logLines()[0].starts_with("Wallpaper catalogue: cannot open " + f.folder())) << f.logLines()[0];
}

TEST(CatalogDocument, AStoreGoneInTheMiddleOfAPictureLeavesNoTemporaryFile)
{
    CatalogFixture f;
    f.server.serve("/pics/new.png", {.streamed = 64 << 20});
    f.serveDocument(goodDocument);
    CatalogStore& store = f.store();
    store.refresh();
    ASSERT_TRUE(test::runUntil([&] { return f.server.streamedBytes() > 0; }, 15000));
    ASSERT_TRUE(store.busy());
    bool sawTemporary = false;
    for (const std::string& name : f.names())
        sawTemporary = sawTemporary || name.starts_with(".download-");
    EXPECT_TRUE(sawTemporary);
    f.dropStore();
    test::runUntil([] { return false; }, 100);
    EXPECT_EQ(f.names(), std::set<std::string>{});
}

// Every way out of a refresh clears the busy flag, which is raised once.
TEST(CatalogBusy, RaisedForEachRefreshAndClearedOnEveryWayOut)
{
    const struct {
        const char* name;
        std::function<void(CatalogFixture&)> serve;
        bool succeeds;
    } cases[] = {
        {"success", [](CatalogFixture& f) { f.serveDocument(goodDocument); }, true},
        {"bad response", [](CatalogFixture& f) { f.serveDocument("{}"); }, false},
        {"no network",
         [](CatalogFixture& f) { f.catalogURL = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogFixture f;
        f.server.serve("/pics/new.png", {.body = test::pictureBytes("PNG")});
        c.serve(f);
        CatalogStore& store = f.store();
        int busy = 0, items = 0;
        QObject::connect(&store, &CatalogStore::busyChanged, [&] { ++busy; });
        QObject::connect(&store, &CatalogStore::itemsChanged, [&] { ++items; });
        store.refresh();
        EXPECT_TRUE(store.busy());
        store.refresh(); // while busy: nothing
        ASSERT_TRUE(test::runUntil([&] { return !store.busy(); }, 15000));
        EXPECT_EQ(busy, 2);
        EXPECT_EQ(items, c.succeeds ? 1 : 0);
        EXPECT_LE(f.server.requestsFor(CatalogFixture::documentPath), 1u);
        // A second success with the same items notifies nothing.
        if (c.succeeds) {
            ASSERT_TRUE(f.refreshed(store));
            EXPECT_EQ(items, 1);
            EXPECT_EQ(f.server.requestsFor(CatalogFixture::documentPath), 2u);
        }
    }
}

TEST(CatalogAge, RefreshesOnlyWhenTheIndexIsMoreThanMaxAgeOld)
{
    constexpr double maxAge = 21600;
    const struct {
        const char* name;
        std::optional<double> age; // of the stored index; nothing: no index
        const char* damage;        // the index's bytes instead
        bool refreshes;
    } cases[] = {
        {"no index", std::nullopt, nullptr, true},
        {"a damaged index", std::nullopt, "{broken", true},
        {"just fetched", 0, nullptr, false},
        {"exactly six hours", maxAge, nullptr, false},
        {"a second more", maxAge + 1, nullptr, true},
        {"fetched in the future", -100, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CatalogFixture f;
        f.serveDocument(R"({"images":[]})");
        if (c.age)
            Catalog::write(f.home.path(), {{}, f.clock.now() - *c.age});
        if (c.damage)
            f.home.write(".quorvalent/catalog/index.json", c.damage);
        CatalogStore& store = f.store();
        store.refreshIfNeeded(maxAge);
        EXPECT_FALSE(store.busy()); // queued, not run within the call
        QCoreApplication::processEvents();
        EXPECT_EQ(store.busy(), c.refreshes);
        ASSERT_TRUE(test::runUntil([&] { return !store.busy(); }, 15000));
        EXPECT_EQ(f.server.requestsFor(CatalogFixture::documentPath), c.refreshes ? 1u : 0u);
    }
}

TEST(CatalogStoreStart, TakesTheStoredItemsOfItsOwnFolderOnly)
{
    CatalogFixture f;
    Catalog::write(f.home.path(), {{{"a", "A", "Credit", f.folder() + "/a.jpg"},
                                    {"b", "B", std::nullopt, f.home / "elsewhere/b.jpg"},
                                    {"c", "C", std::nullopt, f.folder() + "/../c.jpg"}},
                                   1234});
    CatalogStore& store = f.store();
    EXPECT_EQ(f.ids(), std::vector<std::string>{"a"});
    EXPECT_EQ(store.fetchedAt(), 1234);
    EXPECT_FALSE(store.busy());
    const QVariantMap a = store.itemList().at(0).toMap();
    EXPECT_EQ(a.value("credit").toString(), "Credit");
    EXPECT_EQ(a.value("path").toString().toStdString(), f.folder() + "/a.jpg");
}

TEST(CatalogURL, TheSettingOrTheDefaultEndpoint)
{
    const test::ManualClock clock;
    const QUrl fallback(CatalogStore::defaultCatalogURL);
    EXPECT_EQ(fallback.scheme(), "https");
    EXPECT_EQ(fallback.path(), "/wallpapers/catalog.json");
    const struct {
        const char* settings;
        QUrl expected;
    } cases[] = {
        {"{}", fallback},
        {R"({"catalogURL": "https://pictures.example.org/c.json"})", QUrl("https://pictures.example.org/c.json")},
        {R"({"catalogURL": "http://127.0.0.1:8080/wallpapers/catalog.json"})",
         QUrl("http://127.0.0.1:8080/wallpapers/catalog.json")},
        {R"({"catalogURL": 42})", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        test::TempDir config;
        config.write("settings.json", c.settings);
        const UserDefaults defaults(config / "settings.json", clock);
        EXPECT_EQ(CatalogStore::catalogURL(defaults), c.expected);
    }
}

} // namespace
} // namespace qv
