#include "scene/qt/items/SceneText.h"

#include "scene/logic/SymbolGlyphs.h"
#include "scene/qt/pictures/PictureCache.h"
#include "scene/qt/pixels/Blur.h"
#include "scene/qt/text/SceneFonts.h"
#include "scene/qt/text/TabularText.h"
#include "scene/qt/text/TextShadow.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

// The picture moved by whole pixels onto a clear one of `size`: what a
// painter drawing it there in Source mode leaves, each row copied once
// rather than cleared first and then drawn over.
QImage moved(const QImage& picture, QSize size, QPoint by)
{
    if (size.isEmpty())
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    const int left = std::clamp(by.x(), 0, size.width());
    const int right = std::clamp(by.x() + picture.width(), left, size.width());
    const auto pixelBytes = [](int count) { return static_cast<size_t>(count) * sizeof(QRgb); };
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int from = y - by.y();
        if (from < 0 || from >= picture.height() || left == right) {
            std::memset(row, 0, pixelBytes(size.width()));
            continue;
        }
        const auto* source = reinterpret_cast<const QRgb*>(picture.constScanLine(from));
        std::memset(row, 0, pixelBytes(left));
        std::memcpy(row + left, source + (left - by.x()), pixelBytes(right - left));
        std::memset(row + right, 0, pixelBytes(size.width() - right));
    }
    return out;
}

// Glyphs reach a little past their advance; this much room keeps them whole.
constexpr qreal glyphOverhang = 2;

// A shadow or a blur spreads about twice its radius.
constexpr qreal spreadPerRadius = 2;

// The scene's texts come to a few hundred kilobytes; the rest of the budget
// holds the texts of the sessions shown before and the frames of a change.
constexpr qsizetype pictureBudget = 16 * 1024 * 1024;

PictureCache& pictures()
{
    static PictureCache cache(pictureBudget);
    return cache;
}

QTextOption wrapOption(int alignment)
{
    QTextOption option(static_cast<Qt::Alignment>(alignment & Qt::AlignHorizontal_Mask));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

SceneText::SceneText(QQuickItem* parent) : RenderedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    relayout();
}

void SceneText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    relayout();
}

void SceneText::setSymbol(const QString& symbol) { setStyle(m_symbol, symbol); }
void SceneText::setGlyph(const QString& glyph) { setStyle(m_glyph, glyph); }
void SceneText::setMaximumLines(int lines) { setStyle(m_maximumLines, std::max(0, lines)); }
void SceneText::setRounded(bool rounded) { setStyle(m_rounded, rounded); }
void SceneText::setPixelSize(qreal size) { setStyle(m_pixelSize, size); }
void SceneText::setWeight(int weight) { setStyle(m_weight, weight); }
void SceneText::setColor(const QColor& color) { setPaint(m_color, color); }
void SceneText::setAlignment(int alignment) { setStyle(m_alignment, alignment); }
void SceneText::setWrap(bool wrap) { setStyle(m_wrap, wrap); }
void SceneText::setTabularDigits(bool tabular) { setStyle(m_tabularDigits, tabular); }
void SceneText::setShadowColor(const QColor& color) { setPaint(m_shadowColor, color); }
void SceneText::setShadowRadius(qreal radius) { setPaint(m_shadowRadius, radius); }
void SceneText::setShadowOffsetY(qreal offset) { setPaint(m_shadowOffsetY, offset); }
void SceneText::setBlur(qreal radius) { setPaint(m_blur, radius); }

QFont SceneText::font() const
{
    const bool isSymbol = !m_symbol.isEmpty() || !m_glyph.isEmpty();
    QFont font(isSymbol ? QString::fromUtf8(SymbolGlyphs::fontFamily.data(),
                                            static_cast<qsizetype>(SymbolGlyphs::fontFamily.size()))
                        : SceneFonts::family(m_rounded ? FontDesign::rounded : FontDesign::default_, m_weight));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_pixelSize))));
    // The icon font has one weight; a bold symbol is emboldened by the font engine.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(m_weight, 100, 900)));
    return font;
}

QString SceneText::drawnText() const
{
    if (!m_glyph.isEmpty())
        return m_glyph;
    if (m_symbol.isEmpty())
        return m_text;
    return QString::fromStdString(SymbolGlyphs::glyph(m_symbol.toStdString()));
}

void SceneText::relayout()
{
    const QFont f = font();
    m_fontKey = f.key();
    const QFontMetricsF metrics(f);
    const QString text = drawnText();
    QString shown = text;
    int lines = text.isEmpty() ? 0 : 1;
    if (m_wrap) {
        setImplicitWidth(std::ceil(metrics.horizontalAdvance(text)));
        QTextLayout layout(text, f);
        layout.setTextOption(wrapOption(m_alignment));
        layout.beginLayout();
        qreal height = 0;
        lines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max<qreal>(1, width()));
            height += line.height();
            ++lines;
        }
        layout.endLayout();
        if (m_maximumLines > 0 && lines > m_maximumLines) {
            shown = keptLines(text, f);
            height = height * m_maximumLines / lines;
            lines = m_maximumLines;
        }
        setImplicitHeight(std::ceil(std::max(height, metrics.height())));
        m_lineWidth = width();
    } else {
        const qreal natural =
            m_tabularDigits ? TabularText::widthOf(text, f) : metrics.horizontalAdvance(text);
        setImplicitWidth(std::ceil(natural));
        setImplicitHeight(std::ceil(metrics.height()));
        if (!m_tabularDigits && width() > 0 && natural > width() + 0.5)
            shown = metrics.elidedText(text, Qt::ElideRight, width());
        m_lineWidth = shown == text ? natural : metrics.horizontalAdvance(shown);
    }
    const bool truncated = shown != text;
    if (shown != m_shownText || truncated != m_truncated || lines != m_lineCount) {
        m_shownText = shown;
        m_truncated = truncated;
        m_lineCount = lines;
        Q_EMIT layoutChanged();
    }
    rerender();
}

QString SceneText::keptLines(const QString& text, const QFont& font) const
{
    // The lines before the last kept one as they wrap; the last one takes
    // the rest of the text, cut to the width.
    QTextLayout layout(text, font);
    layout.setTextOption(wrapOption(m_alignment));
    layout.beginLayout();
    int lastStart = 0;
    int line = 0;
    for (QTextLine l = layout.createLine(); l.isValid() && line < m_maximumLines; l = layout.createLine(), ++line) {
        l.setLineWidth(std::max<qreal>(1, width()));
        lastStart = l.textStart();
    }
    layout.endLayout();
    const QString last = QFontMetricsF(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width());
    return text.left(lastStart) + last;
}

void SceneText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    RenderedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        relayout();
}

qreal SceneText::bleed() const
{
    const qreal shadow = m_shadowColor.alpha() > 0 ? m_shadowRadius * spreadPerRadius + std::abs(m_shadowOffsetY) : 0;
    return std::ceil(glyphOverhang + std::max(shadow, m_blur * spreadPerRadius));
}

void SceneText::drawLine(QPainter& painter, const QFont& font) const
{
    const QFontMetricsF metrics(font);
    qreal x = 0;
    if (m_alignment & Qt::AlignHCenter)
        x = (width() - m_lineWidth) / 2;
    else if (m_alignment & Qt::AlignRight)
        x = width() - m_lineWidth;
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    if (m_tabularDigits) {
        const TabularText line = TabularText::make(m_shownText, font);
        painter.fillPath(line.path.translated(x, baseline), m_color);
        return;
    }
    painter.setFont(font);
    painter.setPen(m_color);
    painter.drawText(QPointF(x, baseline), m_shownText);
}

void SceneText::drawWrapped(QPainter& painter, const QFont& font) const
{
    QTextLayout layout(m_shownText, font);
    layout.setTextOption(wrapOption(m_alignment));
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width()));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    painter.setPen(m_color);
    layout.draw(&painter, QPointF(0, 0));
}

void SceneText::render(QPainter& painter)
{
    if (m_shownText.isEmpty())
        return;
    const QFont f = font();
    if (m_wrap)
        drawWrapped(painter, f);
    else
        drawLine(painter, f);
}

QByteArray SceneText::sharpKey(qreal ratio) const
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << m_shownText << m_fontKey << quint64(m_color.rgba64()) << m_alignment << m_wrap << m_tabularDigits
        << m_lineWidth << width() << height() << ratio;
    return key;
}

QByteArray SceneText::withBleed(const QByteArray& look) const
{
    QByteArray key = look;
    QDataStream out(&key, QIODevice::Append);
    out << bleed();
    return key;
}

QByteArray SceneText::pictureKey(qreal ratio, const QByteArray& sharp) const
{
    QByteArray key = sharp;
    QDataStream out(&key, QIODevice::Append);
    // Radii that blur alike make the same picture: a text sharpening out of
    // a blur looks the same for the whole end of its way.
    const QSize pixels = pictureSize(ratio);
    const BlurForm blur = blurForm(pixels, m_blur * ratio);
    const bool hasShadow = m_shadowColor.alpha() > 0 && m_shadowRadius > 0;
    const BlurForm shadow = hasShadow ? blurForm(pixels, m_shadowRadius * ratio) : BlurForm{};
    out << blur.working << blur.reach << hasShadow << quint64(m_shadowColor.rgba64()) << shadow.working
        << shadow.reach << m_shadowOffsetY;
    return key;
}

QImage SceneText::picture(qreal ratio)
{
    const QByteArray look = sharpKey(ratio);
    const QByteArray key = pictureKey(ratio, withBleed(look));
    QImage picture = pictures().find(key);
    if (picture.isNull()) {
        picture = drawPicture(ratio, look);
        pictures().keep(key, picture);
    }
    return picture;
}

QImage SceneText::sharpPicture(qreal ratio, const QByteArray& look)
{
    if (!(m_blur > 0)) {
        m_sharp = QImage();
        m_sharpKey.clear();
        return RenderedItem::picture(ratio);
    }
    const qreal margin = bleed();
    if (look == m_sharpKey && margin == m_sharpBleed)
        return m_sharp;
    // A blur that grows or shrinks widens or narrows the margin around the
    // same text. Moved by whole pixels, the text is drawn into the same
    // pixels: the picture already drawn is moved over, not drawn again.
    const qreal shift = (margin - m_sharpBleed) * ratio;
    if (look == m_sharpKey && !m_sharp.isNull() && shift == std::round(shift)) {
        const int by = static_cast<int>(shift);
        m_sharp = moved(m_sharp, pictureSize(ratio), QPoint(by, by));
    } else {
        m_sharp = RenderedItem::picture(ratio);
        m_sharpKey = look;
    }
    m_sharpBleed = margin;
    return m_sharp;
}

QImage SceneText::drawPicture(qreal ratio, const QByteArray& look)
{
    QImage text = sharpPicture(ratio, look);
    if (text.isNull() || m_shownText.isEmpty())
        return text;
    if (m_blur > 0)
        text = blurred(text, m_blur * ratio);
    if (m_shadowColor.alpha() == 0 || m_shadowRadius <= 0)
        return text;
    // The shadow takes the text's shape and opacity, in the shadow's colour.
    return withShadow(text, m_shadowColor, m_shadowRadius * ratio, m_shadowOffsetY * ratio);
}

} // namespace qv
