#include "scene/qt/items/LockClockItem.h"

#include "scene/logic/LockClock.h"
#include "scene/qt/pixels/Blur.h"
#include "scene/qt/text/TabularText.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

QFont timeFont(const QString& family, int weight, qreal s)
{
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(LockClock::timeSize * s))));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont dateFont(const QString& family, qreal s)
{
    QFont font(family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(LockClock::dateLineSize * s))));
    font.setWeight(QFont::DemiBold);
    return font;
}

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

} // namespace

LockClockItem::LockClockItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setAcceptedMouseButtons(Qt::NoButton);
    relayout();
}

void LockClockItem::setS(qreal s) { set(m_s, s); }
void LockClockItem::setFamily(const QString& family) { set(m_family, family); }
void LockClockItem::setWeight(int weight) { set(m_weight, weight); }
void LockClockItem::setTimeText(const QString& text) { set(m_timeText, text); }
void LockClockItem::setDateText(const QString& text) { set(m_dateText, text); }
void LockClockItem::setDateFamily(const QString& family) { set(m_dateFamily, family); }

void LockClockItem::relayout()
{
    const LockClock::Metrics m = LockClock::metrics(m_s);
    const QFontMetricsF dateMetrics(dateFont(m_dateFamily, m_s));
    const QFontMetricsF timeMetrics(timeFont(m_family, m_weight, m_s));
    const qreal height = m.stackTopMargin + dateMetrics.height() + m.stackSpacing + m.timeTopMargin +
                         timeMetrics.height() + m.shadowRadius * 2 + m.shadowOffsetY;
    setImplicitHeight(height);
    update();
}

// The time as one path with monospaced digits, centred on centreX, so the
// clock does not jitter as it ticks.
QPainterPath LockClockItem::timePath(qreal centreX, qreal baseline) const
{
    const TabularText time =
        TabularText::make(m_timeText, timeFont(m_family, m_weight, m_s), LockClock::timeKerning * m_s);
    return time.path.translated(centreX - time.width / 2, baseline);
}

void LockClockItem::paint(QPainter* painter)
{
    const LockClock::Metrics m = LockClock::metrics(m_s);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const qreal centreX = width() / 2;

    // Date line, with digits of one width like the time's, so that it does
    // not shift as the day changes.
    const QFont date = dateFont(m_dateFamily, m_s);
    const QFontMetricsF dateMetrics(date);
    const qreal dateTop = m.stackTopMargin;
    const TabularText dateLine = TabularText::make(m_dateText, date);
    painter->fillPath(dateLine.path.translated(centreX - dateLine.width / 2, dateTop + dateMetrics.ascent()),
                      white(LockClock::dateLineOpacity));

    // Time.
    const QFontMetricsF timeMetrics(timeFont(m_family, m_weight, m_s));
    const qreal timeTop = dateTop + dateMetrics.height() + m.stackSpacing + m.timeTopMargin;
    const QPainterPath digits = timePath(centreX, timeTop + timeMetrics.ascent());
    const QRectF box = digits.boundingRect();
    if (box.isEmpty())
        return;
    // The time's text frame: its gradients run over the line, not the glyphs.
    const QRectF frame(0, timeTop, width(), timeMetrics.height());

    // The shadow: the digits' shape blurred, under them and a little lower.
    const int pad = static_cast<int>(std::ceil(m.shadowRadius * 2));
    QImage shadow(box.size().toSize() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(pad - box.x(), pad - box.y());
        p.fillPath(digits, QColor::fromRgbF(0, 0, 0, LockClock::shadowOpacity));
    }
    shadow = blurred(shadow, m.shadowRadius);
    painter->drawImage(QPointF(box.x() - pad, box.y() - pad + m.shadowOffsetY), shadow);

    // The digits: white fading from top to bottom.
    QLinearGradient fill(0, frame.top(), 0, frame.bottom());
    fill.setColorAt(0, white(LockClock::timeTopOpacity));
    fill.setColorAt(1, white(LockClock::timeBottomOpacity));
    painter->fillPath(digits, fill);

    // The highlight, added onto the digits rather than laid over them, so
    // that their top comes close to white; gone by the frame's middle.
    QLinearGradient highlight(0, frame.top(), 0, frame.center().y());
    highlight.setColorAt(0, white(LockClock::highlightOpacity));
    highlight.setColorAt(1, white(0));
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Plus);
    painter->fillPath(digits, highlight);
    painter->restore();
}

} // namespace qv
