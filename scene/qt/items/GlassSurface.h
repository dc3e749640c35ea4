#pragma once

#include "scene/logic/LiquidGlass.h"
#include "scene/qt/models/QtValues.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace qv {

// A translucent glass surface cut to a rounded rectangle or a capsule: the
// blurred wallpaper behind it, seen through the shape, under a tint. The
// blurred backdrops are made once per wallpaper (WallpaperImages); this item
// only cuts the part behind it out of them, and cuts it anew before any
// frame in which it lies elsewhere over the wallpaper (the drift, the layout
// moving it). Over a video drawn with OpenGL the scene lays the playing
// video's own blurred patch under the surface instead (VideoGlass.qml), and
// the surface draws only its tint over it. Taps outside the shape do not
// reach it.
class GlassSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The scene item the backdrops cover, to place this surface over them.
    Q_PROPERTY(QQuickItem* backdropItem READ backdropItem WRITE setBackdropItem NOTIFY changed)
    Q_PROPERTY(QImage clearBackdrop READ clearBackdrop WRITE setClearBackdrop NOTIFY changed)
    Q_PROPERTY(QImage regularBackdrop READ regularBackdrop WRITE setRegularBackdrop NOTIFY changed)
    // The backdrops of a wallpaper picture that is fading out, and how far
    // (0 to 1) the new picture has faded in over it.
    Q_PROPERTY(QImage previousClearBackdrop READ previousClearBackdrop WRITE setPreviousClearBackdrop NOTIFY changed)
    Q_PROPERTY(QImage previousRegularBackdrop READ previousRegularBackdrop WRITE setPreviousRegularBackdrop NOTIFY changed)
    Q_PROPERTY(qreal backdropProgress READ backdropProgress WRITE setBackdropProgress NOTIFY changed)
    // "clear", "balanced" or "frosted"; empty: the plain clear surface with the
    // colour scheme's default tint.
    Q_PROPERTY(QString level READ level WRITE setLevel NOTIFY changed)
    // The level the surface is leaving, and how far along (0 to 1) its way to
    // `level` it is: at 1 it is drawn at `level` alone.
    Q_PROPERTY(QString previousLevel READ previousLevel NOTIFY changed)
    Q_PROPERTY(qreal levelProgress READ levelProgress WRITE setLevelProgress NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(bool capsule READ capsule WRITE setCapsule NOTIFY changed)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency WRITE setReduceTransparency NOTIFY changed)
    Q_PROPERTY(bool increasedContrast READ increasedContrast WRITE setIncreasedContrast NOTIFY changed)
    // Changing it cuts the backdrop anew; the surface also does so by itself
    // whenever it moved over the wallpaper.
    Q_PROPERTY(qreal revision READ revision WRITE setRevision NOTIFY changed)
    // The backdrop lies under the surface, drawn by the scene from the
    // playing video; the backdrop pictures are not drawn.
    Q_PROPERTY(bool liveBackdrop READ liveBackdrop WRITE setLiveBackdrop NOTIFY changed)
    // The blur of the material drawn now, as a fraction of the backdrop's
    // height; 0 on the opaque surface, which shows no backdrop.
    Q_PROPERTY(qreal backdropBlur READ backdropBlur NOTIFY materialChanged)

public:
    explicit GlassSurface(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    [[nodiscard]] bool contains(const QPointF& point) const override;

    [[nodiscard]] QQuickItem* backdropItem() const { return m_backdropItem; }
    void setBackdropItem(QQuickItem* item);
    [[nodiscard]] const QImage& clearBackdrop() const { return m_clearBackdrop; }
    void setClearBackdrop(const QImage& image);
    [[nodiscard]] const QImage& regularBackdrop() const { return m_regularBackdrop; }
    void setRegularBackdrop(const QImage& image);
    [[nodiscard]] const QImage& previousClearBackdrop() const { return m_previousClear; }
    void setPreviousClearBackdrop(const QImage& image);
    [[nodiscard]] const QImage& previousRegularBackdrop() const { return m_previousRegular; }
    void setPreviousRegularBackdrop(const QImage& image);
    [[nodiscard]] qreal backdropProgress() const { return m_backdropProgress; }
    void setBackdropProgress(qreal progress);
    [[nodiscard]] const QString& level() const { return m_level; }
    void setLevel(const QString& level);
    [[nodiscard]] const QString& previousLevel() const { return m_previousLevel; }
    [[nodiscard]] qreal levelProgress() const { return m_levelProgress; }
    void setLevelProgress(qreal progress);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] bool capsule() const { return m_capsule; }
    void setCapsule(bool capsule);
    [[nodiscard]] bool reduceTransparency() const { return m_reduceTransparency; }
    void setReduceTransparency(bool on);
    [[nodiscard]] bool increasedContrast() const { return m_increasedContrast; }
    void setIncreasedContrast(bool on);
    [[nodiscard]] qreal revision() const { return m_revision; }
    void setRevision(qreal revision);
    [[nodiscard]] bool liveBackdrop() const { return m_liveBackdrop; }
    void setLiveBackdrop(bool live);
    [[nodiscard]] qreal backdropBlur() const;

    // How the backdrop pictures' blur works a radius in pixels (Blur.h),
    // for the live backdrop to blur as they are.
    Q_INVOKABLE static qreal workingTexel(qreal radius);
    Q_INVOKABLE static int blurReach(qreal radius);

Q_SIGNALS:
    void changed();
    // The level changed from one to another: its change may start.
    void levelSwitched();
    void materialChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    template <typename T>
    bool set(T& field, const T& value)
    {
        if (!assignChanged(field, value))
            return false;
        update();
        Q_EMIT changed();
        return true;
    }
    void setImage(QImage& field, const QImage& image);
    // For the fields that choose the material.
    template <typename T>
    void setMaterialField(T& field, const T& value)
    {
        if (set(field, value))
            Q_EMIT materialChanged();
    }
    [[nodiscard]] QPainterPath shape() const;
    [[nodiscard]] GlassMaterial material() const;
    // Where the surface lies over the backdrop item now.
    [[nodiscard]] QRectF placeOverBackdrop() const;
    // Before each frame: a surface that moved over the wallpaper since its
    // last paint cuts its backdrop anew.
    void followMoves();
    void drawBackdrop(QPainter& painter, const QImage& backdrop, qreal opacity) const;
    // The backdrop of one material, over the previous picture's while the
    // new picture fades in.
    void drawMaterial(QPainter& painter, const QImage& previous, const QImage& current, qreal opacity) const;

    QPointer<QQuickItem> m_backdropItem;
    QImage m_clearBackdrop;
    QImage m_regularBackdrop;
    QImage m_previousClear;
    QImage m_previousRegular;
    qreal m_backdropProgress = 1;
    QString m_level;
    QString m_previousLevel;
    qreal m_levelProgress = 1;
    qreal m_radius = 0;
    bool m_capsule = false;
    bool m_reduceTransparency = false;
    bool m_increasedContrast = false;
    qreal m_revision = 0;
    bool m_liveBackdrop = false;
    QRectF m_paintedPlace;
    QMetaObject::Connection m_frameConnection;
};

} // namespace qv
