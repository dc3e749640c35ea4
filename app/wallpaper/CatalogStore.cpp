#include "app/wallpaper/CatalogStore.h"

#include "core/sys/Files.h"

#include <QVariantMap>

#include <algorithm>

namespace qv {

namespace {

// An index names pictures of its own folder; an entry that leads elsewhere
// is no catalogue picture.
std::vector<Catalog::Item> ownItems(const std::string& home, std::vector<Catalog::Item> items)
{
    const std::string folder = Catalog::folder(home);
    std::erase_if(items, [&](const Catalog::Item& item) { return !isBeneath(item.path, folder); });
    return items;
}

QVariantMap itemMap(const Catalog::Item& item)
{
    QVariantMap map{{"id", QString::fromStdString(item.id)},
                    {"title", QString::fromStdString(item.title)},
                    {"path", QString::fromStdString(item.path)}};
    if (item.credit)
        map.insert("credit", QString::fromStdString(*item.credit));
    return map;
}

} // namespace

Thumbnails& CatalogStore::thumbnails()
{
    static auto* thumbnails = new Thumbnails(240);
    return *thumbnails;
}

CatalogStore::CatalogStore(CatalogSource source, QObject* parent) : QObject(parent), m_source(std::move(source))
{
    Catalog::Index index = Catalog::read(m_source.home);
    m_items = ownItems(m_source.home, std::move(index.items));
    m_fetchedAt = index.fetchedAt;
}

CatalogStore::~CatalogStore() = default;

QVariantList CatalogStore::itemList() const
{
    QVariantList list;
    for (const Catalog::Item& item : m_items)
        list.append(itemMap(item));
    return list;
}

void CatalogStore::refreshIfNeeded(double maxAge)
{
    const double fetchedAt = Catalog::read(m_source.home).fetchedAt;
    if (m_source.clock->now() - fetchedAt > maxAge)
        QMetaObject::invokeMethod(this, &CatalogStore::refresh, Qt::QueuedConnection);
}

void CatalogStore::refresh()
{
    if (m_busy)
        return;
    setBusy(true);
    m_update = CatalogUpdate::start(
        m_source, [this](std::optional<Catalog::Index> index) { finished(std::move(index)); }, this);
}

void CatalogStore::finished(std::optional<Catalog::Index> index)
{
    m_update.reset();
    if (index) {
        setItems(std::move(index->items));
        setFetchedAt(index->fetchedAt);
    }
    setBusy(false);
}

void CatalogStore::setItems(std::vector<Catalog::Item> items)
{
    if (items == m_items)
        return;
    m_items = std::move(items);
    Q_EMIT itemsChanged();
}

void CatalogStore::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void CatalogStore::setFetchedAt(double fetchedAt)
{
    if (fetchedAt == m_fetchedAt)
        return;
    m_fetchedAt = fetchedAt;
    Q_EMIT fetchedAtChanged();
}

} // namespace qv
