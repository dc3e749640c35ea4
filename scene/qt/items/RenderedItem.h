#pragma once

#include <QImage>
#include <QQuickItem>

namespace qv {

// An item whose picture is drawn with QPainter into an image on the main
// thread, before the frame that shows it, and only when something it shows
// changed. The picture may reach beyond the item's bounds by a margin of its
// own (a glow, a shadow, a blur), so that the item's size stays the size of
// what it lays out. Works on every Qt Quick renderer, the software one too.
class RenderedItem : public QQuickItem {
    Q_OBJECT

public:
    explicit RenderedItem(QQuickItem* parent = nullptr);

protected:
    // Asks for a new picture before the next frame, or for when the item is
    // shown again.
    void rerender();

    // How far the picture reaches beyond the item on each side, in points.
    [[nodiscard]] virtual qreal bleed() const { return 0; }

    // Draws the picture: the painter's origin is the item's top-left corner,
    // its scale the device pixel ratio, and the image it paints on reaches
    // bleed() beyond the item on every side.
    virtual void render(QPainter& painter) = 0;

    // For pictures that are cheaper to make whole: the finished image over
    // the item and its margins, at `ratio` pixels per point. The default
    // paints with render().
    [[nodiscard]] virtual QImage picture(qreal ratio);

    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

    // A clear image over the item and its margins at `ratio` pixels per
    // point (null when it has no area), and a painter on such an image set
    // up as render() gets it.
    [[nodiscard]] QImage blankPicture(qreal ratio) const;
    void preparePainter(QPainter& painter, qreal ratio) const;

    // The item's area with its margins, in points, and in whole pixels at `ratio`.
    [[nodiscard]] QRectF drawnRect() const;
    [[nodiscard]] QSize pictureSize(qreal ratio) const;
    [[nodiscard]] qreal ratio() const;

private:
    QImage m_image;
    QRectF m_imageRect;
    bool m_imageChanged = false;
};

} // namespace qv
