#pragma once

#include <QImage>
#include <QRectF>

class QQuickItem;

namespace qv {

// A bar whose shimmering band the scene's window may draw over its own
// frames (BandLayer): what the window asks of it, so that the window knows
// nothing of the cards that hold such bars.
class ShimmeringBar {
public:
    // The item that draws the bar in the scene.
    [[nodiscard]] virtual QQuickItem& item() = 0;
    [[nodiscard]] virtual const QQuickItem& item() const = 0;
    [[nodiscard]] virtual bool shimmers() const = 0;
    // While the window draws the band over its own frames, the bar's picture
    // in the scene is clear, and a step of the band asks the window for a
    // step instead of a frame.
    [[nodiscard]] virtual bool inBandLayer() const = 0;
    virtual void setInBandLayer(bool in) = 0;
    // The band's rectangle at the date, in points, or an empty one while it
    // lies beyond the bar.
    [[nodiscard]] virtual QRectF shownBand() const = 0;
    // The bar as it shows, the band included, at `ratio` pixels per point:
    // drawn over at the next step, to be drawn at once or copied.
    [[nodiscard]] virtual const QImage& bandPicture(qreal ratio) = 0;
    // Seconds since 1970: where the band is.
    [[nodiscard]] virtual double date() const = 0;

protected:
    ~ShimmeringBar() = default;
};

} // namespace qv
