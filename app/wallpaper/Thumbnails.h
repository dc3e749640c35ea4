#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace qv {

// Thumbnails of wallpaper files, decoded off the main thread at most so many
// pixels on their longer side, upright, and kept for the life of the process:
// pictures through the one picture decoder, videos by their frame one second
// in. A path keeps its first thumbnail even when its file changes; a failed
// load is not kept, so the next asks again. Main thread only.
class Thumbnails : public QObject {
    Q_OBJECT

public:
    // The background picker's local files: the desktop picture, the daily
    // picture, the user's own picture or video.
    static constexpr int pickerPixelSize = 320;
    // Where a video's thumbnail is taken, in seconds; past its first frames,
    // which are often black.
    static constexpr double videoFrameTime = 1.0;

    // Lives as long as the process: its loads answer to it from other threads.
    explicit Thumbnails(int maxPixelSize);

    // The picker's cache of the process; never destroyed.
    [[nodiscard]] static Thumbnails& shared();

    [[nodiscard]] int maxPixelSize() const { return m_maxPixelSize; }
    [[nodiscard]] std::optional<QImage> cached(const QString& path) const;
    // Starts decoding the file unless its thumbnail is kept or already on
    // its way; finished() tells when it is over, whichever way.
    void load(const QString& path);

Q_SIGNALS:
    // The load of that path is over; cached() has the thumbnail when it worked.
    void finished(const QString& path);

private:
    void store(const QString& path, const QImage& image);

    int m_maxPixelSize;
    QHash<QString, QImage> m_cache;
    QSet<QString> m_pending;
};

} // namespace qv
