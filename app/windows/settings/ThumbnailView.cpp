#include "app/windows/settings/ThumbnailView.h"

#include "app/wallpaper/CatalogStore.h"
#include "app/wallpaper/Thumbnails.h"
#include "scene/qt/models/QtValues.h"

#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

// The part of the picture that fills `target` with the picture's aspect kept.
QRectF fillingSource(QSizeF picture, QSizeF target)
{
    const double scale = std::max(target.width() / picture.width(), target.height() / picture.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

} // namespace

ThumbnailView::ThumbnailView(QQuickItem* parent) : RenderedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    connect(&Thumbnails::shared(), &Thumbnails::finished, this,
            [this](const QString& path) { finished(false, path); });
    connect(&CatalogStore::thumbnails(), &Thumbnails::finished, this,
            [this](const QString& path) { finished(true, path); });
}

Thumbnails& ThumbnailView::source() const
{
    return m_fromCatalog ? CatalogStore::thumbnails() : Thumbnails::shared();
}

void ThumbnailView::setPath(const QString& path)
{
    if (!assignChanged(m_path, path))
        return;
    reload();
    Q_EMIT pathChanged();
}

void ThumbnailView::setFromCatalog(bool fromCatalog)
{
    if (!assignChanged(m_fromCatalog, fromCatalog))
        return;
    reload();
    Q_EMIT pathChanged();
}

void ThumbnailView::setRadius(qreal radius)
{
    if (!assignChanged(m_radius, radius))
        return;
    rerender();
    Q_EMIT radiusChanged();
}

void ThumbnailView::componentComplete()
{
    RenderedItem::componentComplete();
    reload();
}

// QML sets the path and the catalogue mark one after the other; the file is
// looked up once both are known, so a catalogue picture never goes through
// the local files' cache.
void ThumbnailView::reload()
{
    if (!isComponentComplete())
        return;
    if (m_path.isEmpty()) {
        show(QImage());
        return;
    }
    if (const std::optional<QImage> image = source().cached(m_path)) {
        show(*image);
        return;
    }
    source().load(m_path);
}

void ThumbnailView::finished(bool fromCatalog, const QString& path)
{
    if (fromCatalog == m_fromCatalog && path == m_path)
        show(source().cached(path).value_or(QImage()));
}

void ThumbnailView::show(const QImage& image)
{
    const bool wasLoaded = loaded();
    m_image = image;
    rerender();
    if (loaded() != wasLoaded)
        Q_EMIT loadedChanged();
}

void ThumbnailView::render(QPainter& painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(boundingRect(), m_radius, m_radius);
    painter.setClipPath(corners);
    painter.drawImage(boundingRect(), m_image, fillingSource(m_image.size(), boundingRect().size()));
}

} // namespace qv
