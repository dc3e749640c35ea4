#include "scene/qt/items/GlassSurface.h"

#include "scene/logic/LiquidGlass.h"
#include "scene/logic/SceneMotion.h"
#include "scene/qt/models/QtValues.h"
#include "scene/qt/pixels/Blur.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

namespace qv {

namespace {

// The regular glass is frosted: a faint white veil over the heavier blur.
constexpr double regularVeilOpacity = 0.07;
// A hairline along the edge, as light catches the rim of the glass.
constexpr double rimOpacity = 0.14;
// The opaque surface of reduce transparency: the dark scheme's window colour.
const QColor windowBackground(30, 30, 32);

LiquidGlassSurface surfaceFor(const QString& level)
{
    if (const auto glass = glassFromRaw(level.toStdString()))
        return liquidGlass(*glass);
    return LiquidGlassSurface{};
}

} // namespace

GlassSurface::GlassSurface(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GlassSurface::setBackdropItem(QQuickItem* item)
{
    if (m_backdropItem == item)
        return;
    m_backdropItem = item;
    update();
    Q_EMIT changed();
}

// Pictures are alike by their cache keys; comparing their pixels would cost a
// pass over each on every change.
void GlassSurface::setImage(QImage& field, const QImage& image)
{
    if (image.cacheKey() == field.cacheKey())
        return;
    field = image;
    update();
    Q_EMIT changed();
}

void GlassSurface::setClearBackdrop(const QImage& image) { setImage(m_clearBackdrop, image); }

void GlassSurface::setRegularBackdrop(const QImage& image) { setImage(m_regularBackdrop, image); }

void GlassSurface::setPreviousClearBackdrop(const QImage& image) { setImage(m_previousClear, image); }

void GlassSurface::setPreviousRegularBackdrop(const QImage& image) { setImage(m_previousRegular, image); }

void GlassSurface::setBackdropProgress(qreal progress) { set(m_backdropProgress, progress); }

void GlassSurface::setLevel(const QString& level)
{
    if (level == m_level)
        return;
    const bool switched = !m_level.isEmpty() && !level.isEmpty();
    m_previousLevel = m_level;
    setMaterialField(m_level, level);
    if (switched)
        Q_EMIT levelSwitched();
}

void GlassSurface::setLevelProgress(qreal progress) { set(m_levelProgress, progress); }
void GlassSurface::setRadius(qreal radius) { set(m_radius, radius); }
void GlassSurface::setCapsule(bool capsule) { set(m_capsule, capsule); }
void GlassSurface::setReduceTransparency(bool on) { setMaterialField(m_reduceTransparency, on); }
void GlassSurface::setIncreasedContrast(bool on) { setMaterialField(m_increasedContrast, on); }
void GlassSurface::setRevision(qreal revision) { set(m_revision, revision); }
void GlassSurface::setLiveBackdrop(bool live) { set(m_liveBackdrop, live); }

GlassMaterial GlassSurface::material() const
{
    return surfaceFor(m_level).material(m_reduceTransparency, m_increasedContrast);
}

qreal GlassSurface::backdropBlur() const
{
    return qv::backdropBlur(material());
}

qreal GlassSurface::workingTexel(qreal radius)
{
    return blurSteps(radius).shrink;
}

int GlassSurface::blurReach(qreal radius)
{
    return blurSteps(radius).reach;
}

void GlassSurface::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change != ItemSceneChange)
        return;
    disconnect(m_frameConnection);
    if (value.window)
        m_frameConnection = connect(value.window, &QQuickWindow::afterAnimating, this, &GlassSurface::followMoves);
}

QRectF GlassSurface::placeOverBackdrop() const
{
    return m_backdropItem ? mapRectToItem(m_backdropItem, boundingRect()) : QRectF();
}

void GlassSurface::followMoves()
{
    // A live backdrop follows the surface by itself; the tint is the same anywhere.
    if (isVisible() && !m_liveBackdrop && placeOverBackdrop() != m_paintedPlace)
        update();
}

QPainterPath GlassSurface::shape() const
{
    const QRectF rect = boundingRect();
    const qreal r = m_capsule ? rect.height() / 2 : std::min(m_radius, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

bool GlassSurface::contains(const QPointF& point) const
{
    return shape().contains(point);
}

void GlassSurface::paint(QPainter* painter)
{
    m_paintedPlace = placeOverBackdrop();
    const LiquidGlassSurface surface = surfaceFor(m_level);
    const GlassMaterial material = surface.material(m_reduceTransparency, m_increasedContrast);
    const QPainterPath path = shape();
    painter->setRenderHint(QPainter::Antialiasing);
    if (material == GlassMaterial::windowBackground) {
        painter->fillPath(path, windowBackground);
        return;
    }
    // On its way from the previous level, both materials show in proportion.
    const LiquidGlassSurface from = m_levelProgress < 1 ? surfaceFor(m_previousLevel) : surface;
    const SceneMotion::GlassMix mix = SceneMotion::glassMix(from, surface, m_levelProgress, m_increasedContrast);
    painter->save();
    painter->setClipPath(path);
    // Over a live backdrop the scene has already laid the blurred video under
    // the surface: only the tint and the veil are drawn here.
    if (!m_liveBackdrop) {
        if (mix.regularBackdrop < 1)
            drawMaterial(*painter, m_previousClear, m_clearBackdrop, 1);
        if (mix.regularBackdrop > 0)
            drawMaterial(*painter, m_previousRegular, m_regularBackdrop, mix.regularBackdrop);
    }
    painter->fillPath(path, QColor::fromRgbF(0, 0, 0, static_cast<float>(mix.tintOpacity)));
    if (mix.veil > 0)
        painter->fillPath(path, QColor::fromRgbF(1, 1, 1, static_cast<float>(regularVeilOpacity * mix.veil)));
    painter->restore();
    painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, rimOpacity), 1));
    painter->drawPath(path);
}

void GlassSurface::drawMaterial(QPainter& painter, const QImage& previous, const QImage& current, qreal opacity) const
{
    const bool fading = m_backdropProgress < 1 && !previous.isNull();
    if (fading)
        drawBackdrop(painter, previous, opacity);
    drawBackdrop(painter, current, fading ? opacity * m_backdropProgress : opacity);
}

void GlassSurface::drawBackdrop(QPainter& painter, const QImage& backdrop, qreal opacity) const
{
    if (backdrop.isNull() || !m_backdropItem || m_backdropItem->width() <= 0)
        return;
    // The part of the backdrop that lies behind this surface.
    const QRectF& here = m_paintedPlace;
    const double sx = backdrop.width() / m_backdropItem->width();
    const double sy = backdrop.height() / m_backdropItem->height();
    const QRectF source(here.x() * sx, here.y() * sy, here.width() * sx, here.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity);
    painter.drawImage(boundingRect(), backdrop, source);
    painter.setOpacity(1);
}

} // namespace qv
