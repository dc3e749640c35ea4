#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qv::test {

// The same grain every time, as a photograph's sensor would add (an RGB32 picture).
inline void addGrain(QImage& image)
{
    uint32_t state = 7;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int grain = static_cast<int>(state >> 28) - 8;
            const QRgb p = row[x];
            row[x] = qRgb(std::clamp(qRed(p) + grain, 0, 255), std::clamp(qGreen(p) + grain, 0, 255),
                          std::clamp(qBlue(p) + grain, 0, 255));
        }
    }
}

// A photograph of small kites over a beach, as a wallpaper might be: a sky
// with six small kites on their strings, a tree line, the sea and the sand,
// all with a photograph's grain. Its only subject, if any, is the kites,
// which are too small to stand in front of a clock; a masker that keeps the
// sky, or the land below it, has taken background for a subject.
class KitesOverABeach {
public:
    explicit KitesOverABeach(QSize size) : m_size(size) {}

    [[nodiscard]] QImage picture() const
    {
        QImage image(m_size, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, seaTop());
        sky.setColorAt(0, QColor(110, 160, 220));
        sky.setColorAt(1, QColor(195, 215, 235));
        painter.fillRect(QRectF(0, 0, width(), seaTop()), sky);
        painter.fillPath(treeLine(), QColor(45, 75, 45));
        for (int y = static_cast<int>(seaTop()); y < sandTop(); y += 6)
            painter.fillRect(QRect(0, y, width(), 6), (y / 6) % 2 ? QColor(40, 100, 140) : QColor(60, 125, 160));
        painter.fillRect(QRect(0, sandTop(), width(), height() - sandTop()), QColor(212, 192, 150));
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Kite& kite : kites()) {
            painter.setPen(QPen(QColor(80, 80, 80), 2));
            painter.drawPolyline(kite.string);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kite.colour);
            painter.drawPolygon(kite.outline);
        }
        painter.end();
        addGrain(image);
        return image;
    }

    // The parts of the picture as regions, 255 inside and 0 outside, between
    // the side bands `band` pixels deep that a masker holds as background.
    [[nodiscard]] QImage land(int band) const { return region(band, [&](QPainter& p) { p.drawPath(treeLine()); }); }
    [[nodiscard]] QImage sky(int band) const
    {
        return region(band, [&](QPainter& p) {
            QPainterPath sky;
            sky.addRect(QRectF(0, band, width(), seaTop()));
            p.drawPath(sky.subtracted(treeLine()));
        });
    }
    [[nodiscard]] QImage kiteShapes(int band) const
    {
        return region(band, [&](QPainter& p) {
            for (const Kite& kite : kites())
                p.drawPolygon(kite.outline);
        });
    }

private:
    struct Kite {
        QPolygonF outline;
        QPolygonF string;
        QColor colour;
    };

    [[nodiscard]] int width() const { return m_size.width(); }
    [[nodiscard]] int height() const { return m_size.height(); }
    [[nodiscard]] double seaTop() const { return 0.58 * height(); }
    [[nodiscard]] int sandTop() const { return static_cast<int>(0.76 * height()); }

    // The crowns rise and fall along the horizon; the path runs down to the
    // picture's foot, so that it is the land as a whole.
    [[nodiscard]] QPainterPath treeLine() const
    {
        QPainterPath trees(QPointF(0, height()));
        for (int x = 0; x <= width(); x += 2)
            trees.lineTo(x, 0.5 * height() + 0.015 * height() * std::sin(x / 23.0) + 0.01 * height() * std::sin(x / 7.3));
        trees.lineTo(width(), height());
        trees.closeSubpath();
        return trees;
    }

    [[nodiscard]] std::vector<Kite> kites() const
    {
        const struct {
            double x, y;
            QColor colour;
        } placed[] = {{0.25, 0.19, {220, 40, 40}},  {0.43, 0.11, {250, 200, 30}}, {0.63, 0.25, {200, 40, 170}},
                      {0.79, 0.15, {240, 120, 20}}, {0.35, 0.33, {30, 160, 60}},  {0.9, 0.35, {40, 60, 200}}};
        const double s = 0.013 * width();
        std::vector<Kite> kites;
        for (const auto& p : placed) {
            const QPointF at(p.x * width(), p.y * height());
            kites.push_back({QPolygonF{at + QPointF(0, -s), at + QPointF(0.7 * s, 0), at + QPointF(0, 1.3 * s),
                                       at + QPointF(-0.7 * s, 0)},
                             QPolygonF{at + QPointF(0, 1.3 * s), at + QPointF(-0.8 * s, 4 * s), at + QPointF(0.4 * s, 7 * s)},
                             p.colour});
        }
        return kites;
    }

    template <typename Draw>
    [[nodiscard]] QImage region(int band, Draw draw) const
    {
        QImage region(m_size, QImage::Format_Grayscale8);
        region.fill(0);
        QPainter painter(&region);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.setClipRect(QRect(band, 0, width() - 2 * band, height()));
        draw(painter);
        return region;
    }

    QSize m_size;
};

} // namespace qv::test
