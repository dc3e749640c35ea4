#pragma once

#include "scene/qt/items/RenderedItem.h"

#include <QImage>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

class Thumbnails;

// A tile's thumbnail in the background picker: the picture filling the item
// with its aspect kept, the overflow cut, in a rounded rectangle. A local
// file's or a catalogue picture's thumbnail loads off the main thread, the
// catalogue's from the catalogue store's own cache; the last one stays until
// the next has loaded.
class ThumbnailView : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    // The file; empty shows nothing.
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // The file is a picture of the downloaded catalogue.
    Q_PROPERTY(bool fromCatalog READ fromCatalog WRITE setFromCatalog NOTIFY pathChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Whether a thumbnail is drawn; the tile shows its symbol otherwise.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    explicit ThumbnailView(QQuickItem* parent = nullptr);

    [[nodiscard]] const QString& path() const { return m_path; }
    void setPath(const QString& path);
    [[nodiscard]] bool fromCatalog() const { return m_fromCatalog; }
    void setFromCatalog(bool fromCatalog);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] bool loaded() const { return !m_image.isNull(); }

Q_SIGNALS:
    void pathChanged();
    void radiusChanged();
    void loadedChanged();

protected:
    void componentComplete() override;
    void render(QPainter& painter) override;

private:
    [[nodiscard]] Thumbnails& source() const;
    void reload();
    void finished(bool fromCatalog, const QString& path);
    void show(const QImage& image);

    QString m_path;
    bool m_fromCatalog = false;
    qreal m_radius = 0;
    QImage m_image;
};

} // namespace qv
