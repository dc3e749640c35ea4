#include "app/wallpaper/CatalogUpdate.h"

#include "core/store/AtomicWrite.h"
#include "core/store/StateFolder.h"
#include "core/sys/ALog.h"

#include <QNetworkRequest>

#include <climits>

namespace qv {

namespace {

constexpr const char* userAgent = "Quorvalent";

QNetworkRequest documentRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(userAgent));
    return request;
}

// The picture's address: the "file" text as a URL, relative ones resolved
// against the catalogue document's own address.
std::optional<QUrl> pictureURL(const std::string& file, const QUrl& base)
{
    const QUrl reference(QString::fromStdString(file), QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl url = base.resolved(reference);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Makes the catalogue folder as a refresh finds it missing; errors surface
// when the folder is opened.
void makeFolder(const std::string& home)
{
    try {
        Background::makeDir(home);
        makeFolders(Catalog::folder(home));
    } catch (const std::exception&) {
    }
}

} // namespace

LaterPtr<CatalogUpdate> CatalogUpdate::start(const CatalogSource& source, Done done, QObject* parent)
{
    LaterPtr<CatalogUpdate> update(new CatalogUpdate(source, std::move(done), parent));
    update->fetchDocument();
    return update;
}

CatalogUpdate::CatalogUpdate(const CatalogSource& source, Done done, QObject* parent)
    : QObject(parent), m_source(source), m_done(std::move(done))
{
}

void CatalogUpdate::stop()
{
    m_done = nullptr;
    m_download.reset();
    m_picture.reset();
}

void CatalogUpdate::fetchDocument()
{
    const auto sink = [this](QByteArrayView piece) -> std::optional<std::string> {
        m_document.append(piece);
        return std::nullopt;
    };
    m_download = SafeDownload::start(*m_source.network, documentRequest(m_source.catalogURL),
                                     m_source.limits.document(), sink,
                                     [this](const SafeDownload::Result& result) { documentArrived(result); }, this);
}

void CatalogUpdate::documentArrived(const SafeDownload::Result& result)
{
    m_download.reset();
    using Kind = SafeDownload::Result::Kind;
    if (result.kind == Kind::transportFailure) {
        ALog::catalog.info("Wallpaper catalogue: network unavailable: {}", result.cause);
        return end(std::nullopt);
    }
    if (result.kind == Kind::refused) {
        ALog::catalog.error("Wallpaper catalogue: refused: {}", result.cause);
        return end(std::nullopt);
    }
    auto remote = result.status == 200
                      ? Catalog::decodeRemote(std::string_view(m_document.constData(), size_t(m_document.size())))
                      : std::nullopt;
    m_document.clear();
    if (!remote) {
        ALog::catalog.error("Wallpaper catalogue: bad response (HTTP {})", result.status);
        return end(std::nullopt);
    }
    if (!openFolder())
        return end(std::nullopt);
    m_images = std::move(remote->images);
    nextEntry();
}

bool CatalogUpdate::openFolder()
{
    makeFolder(m_source.home);
    try {
        // Refuses a link in the folder's place, so that nothing written or
        // removed below can land elsewhere.
        m_folder.emplace(Catalog::folder(m_source.home));
        return true;
    } catch (const std::exception& error) {
        ALog::catalog.error("Wallpaper catalogue: {}", error.what());
        return false;
    }
}

std::optional<CatalogUpdate::Entry> CatalogUpdate::entryFor(const Catalog::Remote::Image& image) const
{
    const std::string id = Catalog::sanitizedId(image.id);
    if (id.empty())
        return std::nullopt;
    const auto url = pictureURL(image.file, m_source.catalogURL);
    if (!url)
        return std::nullopt;
    // The path alone: a signed address carries its token in the query.
    const auto extension = Catalog::pictureExtension(url->path(QUrl::FullyDecoded).toStdString());
    if (!extension)
        return std::nullopt;
    std::string name = id + "." + *extension;
    if (name.size() > NAME_MAX)
        return std::nullopt;
    Catalog::Item item{id, image.title.value_or(Catalog::defaultTitle(id)), image.credit, m_folder->pathOf(name)};
    return Entry{std::move(item), *url, std::move(name)};
}

void CatalogUpdate::nextEntry()
{
    m_picture.reset();
    while (m_next < m_images.size()) {
        const auto entry = entryFor(m_images[m_next++]);
        if (!entry)
            continue;
        FolderHandle::Kind kind = FolderHandle::Kind::missing;
        try {
            kind = m_folder->kind(entry->name);
        } catch (const std::exception&) {
        }
        // A picture already on disk is used as it is; only a real file counts,
        // never a link that could point anywhere.
        if (kind == FolderHandle::Kind::file) {
            add(*entry);
            continue;
        }
        m_picture = CatalogPicture::fetch(*m_source.network, *m_folder, entry->url, entry->name,
                                          m_source.limits.picture(),
                                          [this, entry = *entry](bool placed) {
                                              if (placed)
                                                  add(entry);
                                              nextEntry();
                                          },
                                          this);
        return;
    }
    prune();
    Catalog::Index index{std::move(m_items), m_source.clock->now()};
    Catalog::write(m_source.home, index);
    end(std::move(index));
}

void CatalogUpdate::add(const Entry& entry)
{
    m_items.push_back(entry.item);
    m_names.insert(entry.name);
}

void CatalogUpdate::prune() const
{
    std::vector<std::string> names;
    try {
        names = m_folder->names();
    } catch (const std::exception&) {
        return;
    }
    for (const std::string& name : names) {
        if (name == Catalog::indexName || m_names.count(name) != 0)
            continue;
        try {
            m_folder->remove(name);
        } catch (const std::exception& error) {
            ALog::catalog.debug("Wallpaper catalogue: {}", error.what());
        }
    }
}

void CatalogUpdate::end(std::optional<Catalog::Index> index)
{
    m_folder.reset();
    if (!m_done)
        return;
    const Done done = std::exchange(m_done, nullptr);
    done(std::move(index));
}

} // namespace qv
