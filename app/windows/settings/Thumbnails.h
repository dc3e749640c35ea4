#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace qv {

// Thumbnails of the local files the background picker shows (the desktop
// picture, the daily picture, the user's own picture or video, by the frame
// one second in): decoded off the main thread at most 320 pixels on their
// longer side, and kept for the life of the process. A path keeps its first thumbnail even when its file changes;
// a failed load is not kept, so the next asks again. Main thread only.
class Thumbnails : public QObject {
    Q_OBJECT

public:
    static constexpr int maxPixelSize = 320;
    // Where a video's thumbnail is taken, in seconds; past its first frames,
    // which are often black.
    static constexpr double videoFrameTime = 1.0;

    // The one cache of the process; never destroyed.
    [[nodiscard]] static Thumbnails& shared();

    [[nodiscard]] std::optional<QImage> cached(const QString& path) const;
    // Starts decoding the file unless its thumbnail is kept or already on
    // its way; finished() tells when it is over, whichever way.
    void load(const QString& path);

Q_SIGNALS:
    // The load of that path is over; cached() has the thumbnail when it worked.
    void finished(const QString& path);

private:
    Thumbnails() = default;
    void store(const QString& path, const QImage& image);

    QHash<QString, QImage> m_cache;
    QSet<QString> m_pending;
};

} // namespace qv
