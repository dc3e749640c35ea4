#pragma once

#include <QImage>
#include <QSize>

namespace qv {

// The size a picture is wanted at: within a box with its aspect kept, or
// filling an area, centred, the overflow cut evenly, as the scene draws its
// wallpaper. Either way the fit bounds what a decode gives, whatever the
// picture says of itself, and nothing is decoded larger than the fit needs.
class PictureFit {
public:
    enum class Kind { headers, within, filling };

    // The headers alone: the declared size and whether a decode is refused.
    [[nodiscard]] static PictureFit headers() { return {Kind::headers, {}}; }
    [[nodiscard]] static PictureFit within(QSize box) { return {Kind::within, box}; }
    [[nodiscard]] static PictureFit filling(QSize area) { return {Kind::filling, area}; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QSize size() const { return m_size; }
    [[nodiscard]] bool valid() const;

    // The size to ask the decoder for a picture of `declared` pixels: at most
    // the declared size, and no smaller than the fit needs.
    [[nodiscard]] QSize decodedSize(QSize declared) const;
    // The decoded picture brought to the fit, scaled smoothly: within the box,
    // or exactly the area for a filling, the overflow cut evenly.
    [[nodiscard]] QImage finish(QImage decoded) const;
    // No picture this fit gives is larger on either side.
    [[nodiscard]] QSize largest() const { return m_size; }

private:
    PictureFit(Kind kind, QSize size) : m_kind(kind), m_size(size) {}

    Kind m_kind;
    QSize m_size;
};

// A size with its aspect kept and at most `longest` pixels on its longer side.
[[nodiscard]] QSize fittedSize(QSize size, int longest);
// With its aspect kept and inside `box`; never larger than it is.
[[nodiscard]] QSize fittedWithin(QSize size, QSize box);
// With its aspect kept and just covering `area`; never larger than it is.
[[nodiscard]] QSize covering(QSize size, QSize area);

} // namespace qv
