#pragma once

#include "app/wallpaper/CatalogStore.h"
#include "core/store/Catalog.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempDir.h"

#include <QNetworkAccessManager>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::test {

// A picture of the given format ("JPG", "PNG", "WEBP"), a few pixels wide.
[[nodiscard]] QByteArray pictureBytes(const char* format, QSize size = {32, 24});

// A store over a fresh home, whose catalogue document is served by the
// test's own loopback server at /wallpapers/catalog.json.
class CatalogFixture {
public:
    static constexpr const char* documentPath = "/wallpapers/catalog.json";

    CatalogFixture();

    // Made on first use, with these limits.
    CatalogStore& store(CatalogLimits limits = {});
    void dropStore() { m_store.reset(); }
    // Runs one refresh to its end; whether it ended in time.
    [[nodiscard]] bool refreshed(CatalogStore& store);

    void serveDocument(const QByteArray& json);
    [[nodiscard]] std::string folder() const { return Catalog::folder(home.path()); }
    // The names in the catalogue folder.
    [[nodiscard]] std::set<std::string> names() const;
    // The ids of the store's items.
    [[nodiscard]] std::vector<std::string> ids() const;

    // The catalogue's log lines since the fixture began, at info and error
    // level unless debug lines are asked for too.
    [[nodiscard]] std::vector<std::string> logLines(bool withDebug = false) const;

    TempDir home;
    ManualClock clock{1'800'000'000.0};
    QNetworkAccessManager network;
    LoopbackHttpServer server;
    QUrl catalogURL;

private:
    std::unique_ptr<CatalogStore> m_store;
    size_t m_logMark = 0;
};

} // namespace qv::test
