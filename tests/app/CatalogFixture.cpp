#include "tests/app/CatalogFixture.h"

#include "core/sys/ALog.h"
#include "core/sys/Files.h"
#include "tests/app/QtEvents.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkProxy>

namespace qv::test {

QByteArray pictureBytes(const char* format, QSize size)
{
    (void)application();
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        throw std::runtime_error(std::string("cannot encode a picture as ") + format);
    return bytes;
}

CatalogFixture::CatalogFixture()
{
    (void)application();
    // The tests' server is on this machine: no proxy of the environment in between.
    network.setProxy(QNetworkProxy::NoProxy);
    catalogURL = server.url(documentPath);
    m_logMark = ALog::recent().size();
}

CatalogStore& CatalogFixture::store(CatalogLimits limits)
{
    if (!m_store)
        m_store = std::make_unique<CatalogStore>(CatalogSource{home.path(), &clock, &network, catalogURL, limits});
    return *m_store;
}

bool CatalogFixture::refreshed(CatalogStore& store)
{
    store.refresh();
    return runUntil([&] { return !store.busy(); }, 15000);
}

void CatalogFixture::serveDocument(const QByteArray& json)
{
    server.serve(documentPath, HttpAnswer{.body = json});
}

std::set<std::string> CatalogFixture::names() const
{
    const auto entries = folderEntries(folder());
    return entries ? std::set<std::string>(entries->begin(), entries->end()) : std::set<std::string>{};
}

std::vector<std::string> CatalogFixture::ids() const
{
    std::vector<std::string> ids;
    for (const Catalog::Item& item : m_store->items())
        ids.push_back(item.id);
    return ids;
}

std::vector<std::string> CatalogFixture::logLines(bool withDebug) const
{
    std::vector<std::string> lines;
    const auto entries = ALog::recent();
    for (size_t i = m_logMark; i < entries.size(); ++i) {
        if (entries[i].category == "catalog" && (withDebug || entries[i].level != ALog::Level::debug))
            lines.push_back(entries[i].message);
    }
    return lines;
}

} // namespace qv::test
