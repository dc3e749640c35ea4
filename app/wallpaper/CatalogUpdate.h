#pragma once

#include "app/support/DiscardLater.h"
#include "app/support/SafeDownload.h"
#include "app/wallpaper/CatalogPicture.h"
#include "core/store/Catalog.h"
#include "core/store/CatalogRemote.h"
#include "core/sys/Clock.h"
#include "core/sys/FolderHandle.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace qv {

// What bounds one refresh: what a catalogue document or a picture may weigh,
// how long the network may stay silent, how long each transfer may take as a
// whole, how many redirects are followed.
struct CatalogLimits {
    qint64 documentBytes = qint64{1} << 20;
    qint64 pictureBytes = qint64{50} << 20;
    std::chrono::milliseconds timeout{20000};
    // A megabyte at 17 KB/s.
    std::chrono::milliseconds documentDeadline{60'000};
    // The largest picture over a slow but honest line of 0.5 Mbit/s.
    std::chrono::milliseconds pictureDeadline{900'000};
    int maxRedirects = 5;

    [[nodiscard]] SafeDownload::Limits document() const
    {
        return {.maxBytes = documentBytes, .timeout = timeout, .deadline = documentDeadline,
                .maxRedirects = maxRedirects};
    }
    [[nodiscard]] SafeDownload::Limits picture() const
    {
        return {.maxBytes = pictureBytes, .timeout = timeout, .deadline = pictureDeadline,
                .maxRedirects = maxRedirects};
    }
};

// Where a refresh reads from and writes to.
struct CatalogSource {
    std::string home;
    const Clock* clock = nullptr;
    QNetworkAccessManager* network = nullptr;
    QUrl catalogURL;
    CatalogLimits limits;
};

// One refresh of the catalogue: the document, then each picture in turn, then
// the folder pruned and the index rewritten. Touches nothing on disk until the
// document has arrived and decoded.
class CatalogUpdate : public QObject {
public:
    // The index written, or nothing when the refresh failed and nothing changed.
    using Done = std::function<void(std::optional<Catalog::Index>)>;

    static LaterPtr<CatalogUpdate> start(const CatalogSource& source, Done done, QObject* parent);

    void stop();

private:
    // A picture entry that passed the checks, with where it goes.
    struct Entry {
        Catalog::Item item;
        QUrl url;
        std::string name; // in the catalogue folder
    };

    CatalogUpdate(const CatalogSource& source, Done done, QObject* parent);
    void fetchDocument();
    void documentArrived(const SafeDownload::Result& result);
    [[nodiscard]] bool openFolder();
    [[nodiscard]] std::optional<Entry> entryFor(const Catalog::Remote::Image& image) const;
    void nextEntry();
    void add(const Entry& entry);
    void prune() const;
    void end(std::optional<Catalog::Index> index);

    const CatalogSource& m_source;
    Done m_done;
    QByteArray m_document;
    LaterPtr<SafeDownload> m_download;
    std::optional<FolderHandle> m_folder;
    std::vector<Catalog::Remote::Image> m_images;
    size_t m_next = 0;
    std::vector<Catalog::Item> m_items;
    std::set<std::string> m_names; // of the new items' files
    LaterPtr<CatalogPicture> m_picture;
};

} // namespace qv
