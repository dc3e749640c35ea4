#include "app/windows/settings/LayoutSketch.h"

#include "scene/qt/models/QtValues.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

// The side layouts' clock, player card, artwork and the card's two text bars.
const std::vector<SketchShape> sidePlayer = {
    {{0.08, 0.09, 0.18, 0.08}, 0.025, 0.75}, {{0.08, 0.34, 0.36, 0.42}, 0.025, 0.3},
    {{0.12, 0.39, 0.10, 0.15}, 0.012, 0.7},  {{0.12, 0.59, 0.26, 0.035}, 0.01, 0.7},
    {{0.12, 0.66, 0.18, 0.03}, 0.01, 0.4},
};

std::vector<SketchShape> classicShapes()
{
    return {
        {{0.39, 0.09, 0.22, 0.09}, 0.025, 0.75},  {{0.25, 0.27, 0.50, 0.30}, 0.025, 0.16},
        {{0.33, 0.32, 0.34, 0.035}, 0.01, 0.35},  {{0.30, 0.395, 0.40, 0.035}, 0.01, 0.8},
        {{0.36, 0.47, 0.28, 0.035}, 0.01, 0.35},  {{0.25, 0.62, 0.50, 0.24}, 0.025, 0.3},
        {{0.29, 0.67, 0.07, 0.11}, 0.012, 0.7},   {{0.39, 0.68, 0.24, 0.03}, 0.01, 0.7},
        {{0.39, 0.74, 0.16, 0.025}, 0.01, 0.4},
    };
}

// Five lyric lines, the middle one bright.
std::vector<SketchShape> lyricsShapes()
{
    std::vector<SketchShape> shapes = sidePlayer;
    const double widths[] = {0.32, 0.38, 0.26, 0.34, 0.22};
    for (int i = 0; i < 5; ++i)
        shapes.push_back({{0.54, 0.30 + 0.10 * i, widths[i], 0.045}, 0.012, i == 2 ? 0.85 : 0.3});
    return shapes;
}

// Four queue rows, the first (playing next) highlighted.
std::vector<SketchShape> queueShapes()
{
    std::vector<SketchShape> shapes = sidePlayer;
    for (int k = 0; k < 4; ++k) {
        const double y = 0.30 + 0.13 * k;
        shapes.push_back({{0.52, y, 0.40, 0.10}, 0.025, k == 0 ? 0.32 : 0.14});
        shapes.push_back({{0.545, y + 0.02, 0.05, 0.06}, 0.01, 0.6});
        shapes.push_back({{0.62, y + 0.025, 0.20, 0.025}, 0.008, 0.6});
    }
    return shapes;
}

} // namespace

std::vector<SketchShape> sketchShapes(SaverLayout layout)
{
    switch (layout) {
    case SaverLayout::classic: return classicShapes();
    case SaverLayout::lyrics: return lyricsShapes();
    case SaverLayout::queue: return queueShapes();
    }
    return classicShapes();
}

LayoutSketch::LayoutSketch(QQuickItem* parent) : RenderedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void LayoutSketch::setLayout(const QString& layout)
{
    if (!assignChanged(m_layout, layout))
        return;
    rerender();
    Q_EMIT layoutChanged();
}

void LayoutSketch::setRadius(qreal radius)
{
    if (!assignChanged(m_radius, radius))
        return;
    rerender();
    Q_EMIT radiusChanged();
}

void LayoutSketch::render(QPainter& painter)
{
    const double w = width();
    const double h = height();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(boundingRect(), m_radius, m_radius);
    painter.setClipPath(outline);
    QLinearGradient night(0, 0, w, h);
    night.setColorAt(0, QColor::fromRgbF(0.22f, 0.20f, 0.42f));
    night.setColorAt(1, QColor::fromRgbF(0.08f, 0.07f, 0.16f));
    painter.fillRect(boundingRect(), night);
    const SaverLayout layout = layoutFromRaw(m_layout.toStdString()).value_or(SaverLayout::classic);
    for (const SketchShape& shape : sketchShapes(layout)) {
        const QRectF frame(shape.frame.x() * w, shape.frame.y() * h, shape.frame.width() * w, shape.frame.height() * h);
        QPainterPath path;
        path.addRoundedRect(frame, shape.radius * w, shape.radius * w);
        painter.fillPath(path, QColor::fromRgbF(1, 1, 1, float(shape.opacity)));
    }
}

} // namespace qv
