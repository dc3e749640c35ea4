#include "app/wallpaper/CatalogPicture.h"

#include "core/sys/ALog.h"
#include "scene/qt/pictures/PictureDecoding.h"

#include <QFutureWatcher>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

namespace {

// Hidden from anyone listing the folder, and never a catalogue name: those
// hold no dot before their extension.
constexpr std::string_view temporaryPrefix = ".download-";

// A decode at this size reads the whole file as a full one does, at a
// fraction of the memory.
constexpr int checkedSize = 256;

} // namespace

LaterPtr<CatalogPicture> CatalogPicture::fetch(QNetworkAccessManager& network, const FolderHandle& folder,
                                               const QUrl& url, std::string name, SafeDownload::Limits limits,
                                               Done done, QObject* parent)
{
    LaterPtr<CatalogPicture> picture(new CatalogPicture(folder, std::move(name), std::move(done), parent));
    picture->start(network, url, limits);
    return picture;
}

CatalogPicture::CatalogPicture(const FolderHandle& folder, std::string name, Done done, QObject* parent)
    : QObject(parent), m_folder(folder), m_name(std::move(name)), m_done(std::move(done))
{
}

void CatalogPicture::stop()
{
    m_done = nullptr;
    m_download.reset();
}

QString CatalogPicture::refusal(const QString& path)
{
    // The temporary file has no extension: the bytes alone say what it is.
    PictureDecoder decoder(path, PictureDecoder::FormatFrom::content, PictureDecoder::Lane::background);
    (void)decoder.decodeWithin(checkedSize);
    return decoder.refusal();
}

void CatalogPicture::start(QNetworkAccessManager& network, const QUrl& url, SafeDownload::Limits limits)
{
    try {
        m_file.emplace(m_folder.temporaryFile(temporaryPrefix));
    } catch (const std::exception& error) {
        ALog::catalog.debug("Wallpaper catalogue: {}", error.what());
        QTimer::singleShot(0, this, [this] { end(false); });
        return;
    }
    const auto sink = [this](QByteArrayView piece) -> std::optional<std::string> {
        try {
            m_file->write(std::string_view(piece.data(), static_cast<size_t>(piece.size())));
            return std::nullopt;
        } catch (const std::exception& error) {
            return error.what();
        }
    };
    m_download = SafeDownload::start(network, QNetworkRequest(url), limits, sink,
                                     [this](const SafeDownload::Result& result) { downloaded(result); }, this);
}

void CatalogPicture::downloaded(const SafeDownload::Result& result)
{
    m_download.reset();
    if (result.kind != SafeDownload::Result::Kind::response) {
        ALog::catalog.debug("Wallpaper catalogue: {} not fetched: {}", m_name, result.cause);
        return end(false);
    }
    if (result.status != 200) {
        ALog::catalog.debug("Wallpaper catalogue: {} not fetched (HTTP {})", m_name, result.status);
        return end(false);
    }
    try {
        m_file->finish();
    } catch (const std::exception& error) {
        ALog::catalog.debug("Wallpaper catalogue: {}", error.what());
        return end(false);
    }
    // Decoding a large picture takes a while: never on the main thread. The
    // watcher dies with this object, and its word with it.
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { checked(watcher->result()); });
    watcher->setFuture(QtConcurrent::run(&CatalogPicture::refusal, QString::fromStdString(m_file->path())));
}

void CatalogPicture::checked(const QString& refusal)
{
    if (!m_done)
        return;
    if (!refusal.isEmpty())
        ALog::catalog.debug("Wallpaper catalogue: {} {}", m_name, refusal.toStdString());
    end(refusal.isEmpty() && place());
}

bool CatalogPicture::place()
{
    try {
        // A folder in the way is removed; a file or a link is replaced by the move.
        if (m_folder.kind(m_name) == FolderHandle::Kind::folder)
            m_folder.remove(m_name);
        m_file->moveTo(m_name);
        return true;
    } catch (const std::exception& error) {
        ALog::catalog.debug("Wallpaper catalogue: {}", error.what());
        return false;
    }
}

void CatalogPicture::end(bool placed)
{
    // Removes the temporary file unless it was moved into place.
    m_file.reset();
    if (!m_done)
        return;
    const Done done = std::exchange(m_done, nullptr);
    done(placed);
}

} // namespace qv
