#pragma once

#include "app/support/DiscardLater.h"
#include "app/support/SafeDownload.h"
#include "core/sys/FolderHandle.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace qv {

// Brings one picture of the catalogue into the catalogue folder: downloads it
// to a temporary file of that folder, decodes it off the main thread, and only
// then moves it over its name. A file that is no picture never takes the
// name, and the temporary file never outlives a failure.
class CatalogPicture : public QObject {
public:
    // Whether the picture is now in place under its name.
    using Done = std::function<void(bool placed)>;

    static LaterPtr<CatalogPicture> fetch(QNetworkAccessManager& network, const FolderHandle& folder, const QUrl& url,
                                          std::string name, SafeDownload::Limits limits, Done done, QObject* parent);

    void stop();

    // Why the file is no picture the application takes: empty when it
    // decodes, as far as a small copy goes, and is within the limits of a
    // picture decode.
    [[nodiscard]] static QString refusal(const QString& path);

private:
    CatalogPicture(const FolderHandle& folder, std::string name, Done done, QObject* parent);
    void start(QNetworkAccessManager& network, const QUrl& url, SafeDownload::Limits limits);
    void downloaded(const SafeDownload::Result& result);
    void checked(const QString& refusal);
    [[nodiscard]] bool place();
    void end(bool placed);

    const FolderHandle& m_folder;
    std::string m_name;
    Done m_done;
    std::optional<FolderHandle::TemporaryFile> m_file;
    LaterPtr<SafeDownload> m_download;
};

} // namespace qv
