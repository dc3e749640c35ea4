#pragma once

#include <QBrush>
#include <QImage>
#include <QRectF>
#include <QTransform>

#include <vector>

namespace qv {

// A fill in CompositionMode_DestinationIn keeps of each pixel a share that
// depends on where the pixel lies, never on what it holds: the fill's alpha
// there, and its coverage at antialiased edges. That share is what the fill
// leaves of opaque white, worked out once for a picture's size and transform;
// applied to a picture, it keeps of each pixel what the fill would, without
// fetching the brush again on every frame. Pictures of another format are
// not kept from (fits() says no) and take the fill itself.
class KeptFade {
public:
    KeptFade() = default;
    // `brush` filling `area` through `transform`, on pictures of `size`.
    KeptFade(QSize size, const QTransform& transform, const QRectF& area, const QBrush& brush);

    [[nodiscard]] bool fits(const QImage& picture, const QTransform& transform, const QRectF& area,
                            const QBrush& brush) const;
    // Keeps of the picture's device lines [first, end) what the fill would.
    void apply(QImage& picture, int first, int end) const;

private:
    QImage m_kept;
    // The lines the fill leaves as they are.
    std::vector<bool> m_keptWhole;
    QTransform m_transform;
    QRectF m_area;
    QBrush m_brush;
};

} // namespace qv
