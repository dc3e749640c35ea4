#pragma once

#include "app/model/Services.h"
#include "app/support/DiscardLater.h"
#include "app/wallpaper/CatalogUpdate.h"
#include "app/wallpaper/Thumbnails.h"
#include "core/store/Catalog.h"

#include <QImage>
#include <QObject>
#include <QUrl>
#include <QVariantList>

#include <optional>
#include <vector>

namespace qv {

// The downloaded picture catalogue: the pictures a remote catalogue document
// lists, copied into the catalogue folder of the state folder. It feeds the
// daily picture and the background picker. Main thread only; a refresh waits
// on the network without blocking it.
class CatalogStore final : public QObject, public CatalogRefresh {
    Q_OBJECT
    Q_PROPERTY(QVariantList items READ itemList NOTIFY itemsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(double fetchedAt READ fetchedAt NOTIFY fetchedAtChanged)

public:
    // Starts with the items and fetch time of the stored index (none and 0
    // when it is missing or damaged), not busy.
    explicit CatalogStore(CatalogSource source, QObject* parent = nullptr);
    ~CatalogStore() override;

    [[nodiscard]] const std::vector<Catalog::Item>& items() const { return m_items; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] double fetchedAt() const { return m_fetchedAt; }
    [[nodiscard]] QVariantList itemList() const;

    // Queues a refresh when the stored index is more than maxAge seconds old.
    void refreshIfNeeded(double maxAge) override;
    // Starts a refresh unless one runs; busy until it is over, whichever way.
    Q_INVOKABLE void refresh();

    // The catalogue pictures' thumbnails: at most 240 pixels on their longer
    // side, decoded off the main thread once per path for the life of the
    // process; a file that does not decode is tried again on the next load.
    [[nodiscard]] static Thumbnails& thumbnails();

Q_SIGNALS:
    void itemsChanged();
    void busyChanged();
    void fetchedAtChanged();

private:
    void finished(std::optional<Catalog::Index> index);
    void setItems(std::vector<Catalog::Item> items);
    void setBusy(bool busy);
    void setFetchedAt(double fetchedAt);

    CatalogSource m_source;
    std::vector<Catalog::Item> m_items;
    bool m_busy = false;
    double m_fetchedAt = 0;
    LaterPtr<CatalogUpdate> m_update;
};

} // namespace qv
