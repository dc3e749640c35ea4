#include "scene/qt/items/RoundedPicture.h"

#include "scene/qt/models/QtValues.h"
#include "scene/qt/pictures/PictureDecoding.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace qv {

namespace {

// The file behind a resource or file address.
QString pathOf(const QString& source)
{
    const QUrl url(source);
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return url.isLocalFile() ? url.toLocalFile() : source;
}

} // namespace

RoundedPicture::RoundedPicture(QQuickItem* parent) : RenderedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void RoundedPicture::setSource(const QString& source)
{
    if (source == m_source)
        return;
    m_source = source;
    // Small pictures of the application's own: read at once, on the main thread.
    m_picture = source.isEmpty() ? QImage() : PictureDecoder(pathOf(source)).decodeWithin(ownPictureLongest);
    rerender();
    Q_EMIT changed();
}

void RoundedPicture::setRadius(qreal radius)
{
    if (!assignChanged(m_radius, radius))
        return;
    rerender();
    Q_EMIT changed();
}

void RoundedPicture::render(QPainter& painter)
{
    if (m_picture.isNull())
        return;
    QPainterPath corners;
    corners.addRoundedRect(boundingRect(), m_radius, m_radius);
    painter.setClipPath(corners);
    painter.drawImage(boundingRect(), m_picture);
}

} // namespace qv
