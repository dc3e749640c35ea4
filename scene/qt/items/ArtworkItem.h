#pragma once

#include "scene/qt/items/RenderedItem.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// A square of cover art with rounded corners: the picture at `source`
// stretched over it, or, without one, the tile's diagonal gradient from the
// top-leading to the bottom-trailing corner. Qt Quick clips to rounded
// shapes only with shaders, which the software renderer lacks, so the
// corners are cut here.
class ArtworkItem : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    // A "qrc:" or file address; empty: the gradient tile.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY changed)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    // Stroked one point wide inside the edge; transparent: none.
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY changed)

public:
    explicit ArtworkItem(QQuickItem* parent = nullptr);

    [[nodiscard]] const QString& source() const { return m_source; }
    void setSource(const QString& source);
    [[nodiscard]] const QColor& startColor() const { return m_startColor; }
    void setStartColor(const QColor& color);
    [[nodiscard]] const QColor& endColor() const { return m_endColor; }
    void setEndColor(const QColor& color);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] const QColor& borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);

Q_SIGNALS:
    void changed();

protected:
    void render(QPainter& painter) override;

private:
    template <typename T>
    void set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
        rerender();
    }

    QString m_source;
    QImage m_picture; // of m_source; null when it does not load
    QColor m_startColor;
    QColor m_endColor;
    qreal m_radius = 0;
    QColor m_borderColor = Qt::transparent;
};

} // namespace qv
