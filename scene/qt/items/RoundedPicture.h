#pragma once

#include "scene/qt/items/RenderedItem.h"

#include <QImage>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// A picture stretched over the item with high-quality interpolation and
// clipped to a rounded rectangle, as the cards show an agent's picture.
// Qt Quick's Image cannot round its corners without shaders; this item draws
// once per picture, size or radius.
class RoundedPicture : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    // A "qrc:" or "file:" address; empty: nothing is drawn.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)

public:
    explicit RoundedPicture(QQuickItem* parent = nullptr);

    [[nodiscard]] const QString& source() const { return m_source; }
    void setSource(const QString& source);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] bool loaded() const { return !m_picture.isNull(); }

Q_SIGNALS:
    void changed();

protected:
    void render(QPainter& painter) override;

private:
    QString m_source;
    qreal m_radius = 0;
    QImage m_picture;
};

} // namespace qv
