#include "scene/qt/items/LyricsView.h"

#include "scene/logic/Easing.h"
#include "scene/logic/Shimmer.h"
#include "scene/qt/items/SceneTransition.h"
#include "scene/qt/pictures/PictureCache.h"
#include "scene/qt/pixels/Blur.h"
#include "scene/qt/pixels/ImageOnThisThread.h"
#include "scene/qt/pixels/KeptFade.h"
#include "scene/qt/text/SceneFonts.h"
#include "scene/qt/text/TextShadow.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The glide after a move ends once the spring has settled.
constexpr double glideSeconds = 1.2;
// Blur and shadow spread about twice their radius.
constexpr qreal spreadPerRadius = 2;
// The farthest row's blur, in base points: three lines ahead.
constexpr qreal largestBlur = 3 * 2.6;
// Device lines drawn at a time: at up to three spans a line, fewer than
// the 96 spans Qt splits.
constexpr int bandLines = 31;
// Device lines of room for antialiased edges, smooth sampling and the steps
// of a gradient's colour table.
constexpr int edgeLines = 2;

QTextOption wrapping()
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays out a line wrapped at `width`; its height.
qreal layOutText(QTextLayout& layout, qreal width)
{
    layout.setTextOption(wrapping());
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// The rows of every session's stream that was shown, in each of their
// looks: the panel of a session shown again draws none of them anew.
constexpr qsizetype pictureBudget = 24 * 1024 * 1024;

PictureCache& pictures()
{
    static PictureCache cache(pictureBudget);
    return cache;
}

bool sameIds(const std::vector<StreamLine>& a, const std::vector<StreamLine>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const StreamLine& x, const StreamLine& y) { return x.at == y.at && x.index == y.index; });
}

} // namespace

LyricsView::LyricsView(QQuickItem* parent) : RenderedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    m_readTimer.setSingleShot(true);
    m_readTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_readTimer, &QTimer::timeout, this, &LyricsView::advanceNow);
    m_glideTimer.setInterval(Shimmer::frameIntervalMs);
    m_glideTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_glideTimer, &QTimer::timeout, this, &LyricsView::stepGlide);
}

LyricsView::~LyricsView() = default;

void LyricsView::setFeed(SceneFeed* feed)
{
    if (feed == m_feed)
        return;
    m_feed = feed;
    Q_EMIT feedChanged();
    restart();
}

void LyricsView::setIdentity(const QString& identity)
{
    if (identity == m_identity)
        return;
    m_identity = identity;
    Q_EMIT identityChanged();
    restart();
}

void LyricsView::setS(qreal s) { setStyle(m_s, s); }
void LyricsView::setBare(bool bare) { setStyle(m_bare, bare); }
void LyricsView::setFontSize(qreal size) { setStyle(m_fontSize, size); }
void LyricsView::setAnchorY(qreal anchor) { setStyle(m_anchorY, anchor); }
void LyricsView::setGlass(const QString& glass) { setStyle(m_glass, glass); }

void LyricsView::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active)
        m_shown = false;
    else if (!m_shown)
        appear();
    updateTimers();
    Q_EMIT activeChanged();
}

void LyricsView::setLines(const QVariantList& list)
{
    if (list == m_lineList)
        return;
    m_lineList = list;
    std::vector<StreamLine> lines = streamLines(list);
    const bool idsChanged = !sameIds(lines, m_lines);
    m_lines = std::move(lines);
    m_rows.clear();
    m_rowsWidth = -1;
    Q_EMIT linesChanged();
    if (idsChanged && m_panel && m_shown)
        follow(m_panel->linesChanged(m_lines));
    else if (m_active && !m_shown)
        appear();
    updateTimers();
    rerender();
}

// A fresh panel: its reading position starts anew.
void LyricsView::restart()
{
    m_panel = m_feed ? std::make_unique<LyricsPanel>(m_feed->clock()) : nullptr;
    m_shown = false;
    m_currentFrom.reset();
    m_glideTimer.stop();
    if (m_active)
        appear();
    updateTimers();
    Q_EMIT cursorChanged();
    rerender();
}

void LyricsView::appear()
{
    if (!m_panel)
        return;
    m_shown = true;
    follow(m_panel->appear(m_lines));
}

void LyricsView::advanceNow()
{
    if (m_panel && m_shown)
        follow(m_panel->advanceIfReady(m_lines));
    updateTimers();
}

void LyricsView::follow(LyricsPanel::Scroll scroll)
{
    switch (scroll) {
    case LyricsPanel::Scroll::none:
        return;
    case LyricsPanel::Scroll::jump:
        m_glideTimer.stop();
        m_currentFrom = current();
        layOut();
        m_offset = targetOffset();
        break;
    case LyricsPanel::Scroll::spring:
        if (!glideMovesAnything()) {
            m_currentFrom = current();
            break;
        }
        // From wherever the last glide has come to.
        m_offsetFrom = m_offset;
        if (!m_currentFrom)
            m_currentFrom = current();
        m_glideTo = current();
        m_glideTarget = targetOffset();
        m_glideStart = SceneTransition::seconds();
        m_glideTimer.start();
        break;
    }
    Q_EMIT cursorChanged();
    rerender();
}

void LyricsView::stepGlide()
{
    if (glideElapsed() >= glideSeconds) {
        m_glideTimer.stop();
        m_currentFrom = current();
    }
    rerender();
}

// A cursor that moved to a line at the same place with the same looks (the
// lines were replaced by equal ones), or to where the running glide already
// goes, needs no new glide, only the new lines drawn.
bool LyricsView::glideMovesAnything()
{
    layOut();
    if (m_glideTimer.isActive())
        return m_glideTo != current() || std::abs(targetOffset() - m_glideTarget) >= 0.5;
    return m_currentFrom != current() || std::abs(targetOffset() - m_offset) >= 0.5;
}

void LyricsView::forgetLayout()
{
    m_rows.clear();
    m_rowsWidth = -1;
}

// The reading checks keep their 0.3 s pace, but only the one that can move
// the cursor wakes the application: the panel rests on its last line for most
// of its time on screen, where a check every 0.3 s would only find nothing to
// do. The timer is precise so that the check comes on the beat the pace sets,
// as the next of a repeating timer's checks would. The dwell runs on the
// wall clock and the timer on the monotonic one: a wait of at most ten checks
// keeps a move at most 3 s late after a suspend or the clock set forward.
void LyricsView::updateTimers()
{
    constexpr int mostChecksAhead = 10;
    const std::optional<int> checks =
        m_active && m_panel ? m_panel->checksUntilAdvance(m_lines) : std::nullopt;
    if (checks)
        m_readTimer.start(
            static_cast<int>(std::lround(std::min(*checks, mostChecksAhead) * LyricsPanel::advanceInterval * 1000)));
    else
        m_readTimer.stop();
}

QString LyricsView::cursor() const
{
    return m_panel && m_panel->cursor() ? QString::fromStdString(*m_panel->cursor()) : QString();
}

QString LyricsView::currentText() const
{
    const auto at = current();
    return at ? QString::fromStdString(m_lines[*at].text) : QString();
}

std::optional<size_t> LyricsView::current() const
{
    if (!m_panel)
        return m_lines.empty() ? std::nullopt : std::optional(m_lines.size() - 1);
    return m_panel->currentPosition(m_lines);
}

QFont LyricsView::font() const
{
    QFont font(SceneFonts::textFamily());
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(m_fontSize * m_s))));
    font.setWeight(QFont::Bold);
    return font;
}

// Room around a row's text for its blur and its shadow.
qreal LyricsView::pictureMargin() const
{
    const qreal spread = spreadPerRadius * std::max(largestBlur, LyricsPanel::shadowRadius) * m_s;
    return std::ceil(spread + LyricsPanel::shadowOffsetY * m_s) + 2;
}

qreal LyricsView::padding() const
{
    return m_bare ? 0 : LyricsPanel::horizontalPadding * m_s;
}

void LyricsView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    RenderedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.width() != oldGeometry.width())
        forgetLayout();
}

void LyricsView::layOut()
{
    if (m_rows.size() == m_lines.size() && m_rowsWidth == width())
        return;
    m_rows.clear();
    m_rowsWidth = width();
    const QFont f = font();
    const qreal spacing = LyricsPanel::rowSpacing * m_s;
    qreal y = LyricsPanel::topSpacer * m_s + spacing;
    for (const StreamLine& line : m_lines) {
        Row row;
        row.text = QString::fromStdString(line.text);
        QTextLayout layout(row.text, f);
        row.top = y;
        row.height = std::max(layOutText(layout, width() - 2 * padding()), QFontMetricsF(f).height());
        y += row.height + spacing;
        m_rows.push_back(std::move(row));
    }
}

qreal LyricsView::contentHeight() const
{
    const qreal spacing = LyricsPanel::rowSpacing * m_s;
    const qreal end = m_rows.empty() ? LyricsPanel::topSpacer * m_s + spacing : m_rows.back().top + m_rows.back().height + spacing;
    return end + LyricsPanel::bottomSpacer * m_s;
}

qreal LyricsView::targetOffset() const
{
    const auto at = current();
    if (!at || *at >= m_rows.size())
        return 0;
    const Row& row = m_rows[*at];
    return LyricsPanel::scrollOffset(row.top, row.height, height(), contentHeight(), m_anchorY);
}

QSize LyricsView::pictureSize(const Row& row, qreal ratio) const
{
    const qreal pad = pictureMargin();
    return {static_cast<int>(std::ceil((width() - 2 * padding() + 2 * pad) * ratio)),
            static_cast<int>(std::ceil((row.height + 2 * pad) * ratio))};
}

qreal LyricsView::shadowOpacity() const
{
    return LyricsPanel::rowShadowOpacity(glassFromRaw(m_glass.toStdString()).value_or(GlassLevel::clear));
}

QImage LyricsView::makePicture(const Row& row, qreal blur, qreal ratio) const
{
    const qreal shadowRadius = LyricsPanel::shadowRadius * m_s;
    const qreal pad = pictureMargin();
    const qreal textWidth = width() - 2 * padding();
    QImage text(pictureSize(row, ratio), QImage::Format_ARGB32_Premultiplied);
    if (text.isNull())
        return {};
    text.fill(Qt::transparent);
    {
        QPainter painter(&text);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(ratio, ratio);
        painter.setPen(Qt::white);
        QTextLayout layout(row.text, font());
        layOutText(layout, textWidth);
        layout.draw(&painter, QPointF(pad, pad));
    }
    if (blur > 0)
        text = blurred(text, blur * ratio);
    const double opacity = shadowOpacity();
    if (opacity <= 0)
        return text;
    return withShadow(text, QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)), shadowRadius * ratio,
                      LyricsPanel::shadowOffsetY * m_s * ratio);
}

const QByteArray& LyricsView::pictureKey(const Row& row, qreal blur, qreal ratio) const
{
    for (const Row::Key& kept : row.keys)
        if (kept.blur == blur && kept.ratio == ratio)
            return kept.key;
    row.keys.push_back({blur, ratio, makePictureKey(row, blur, ratio)});
    return row.keys.back().key;
}

// Everything a row's picture is made of; radii that blur alike share one.
QByteArray LyricsView::makePictureKey(const Row& row, qreal blur, qreal ratio) const
{
    const QSize size = pictureSize(row, ratio);
    const BlurForm text = blurForm(size, blur * ratio);
    const BlurForm shadow = blurForm(size, LyricsPanel::shadowRadius * m_s * ratio);
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << row.text << font().key() << width() - 2 * padding() << row.height << pictureMargin() << ratio << text.working
        << text.reach << shadowOpacity() << shadow.working << shadow.reach << LyricsPanel::shadowOffsetY * m_s;
    return key;
}

QImage LyricsView::picture(const Row& row, qreal blur, qreal ratio) const
{
    const QByteArray& key = pictureKey(row, blur, ratio);
    QImage image = pictures().find(key);
    if (image.isNull()) {
        image = makePicture(row, blur, ratio);
        pictures().keep(key, image);
    }
    return image;
}

// On the clock the scene's transitions run by, so that tests step it.
double LyricsView::glideElapsed() const { return SceneTransition::seconds() - m_glideStart; }

qreal LyricsView::glideProgress(double seconds) const
{
    return Easing::spring(seconds, LyricsPanel::scrollSpringResponse, LyricsPanel::scrollSpringDamping);
}

std::vector<LyricsView::RowDraw> LyricsView::rowDraws(const QTransform& device)
{
    layOut();
    const auto to = current();
    if (!to || m_rows.empty())
        return {};
    const bool gliding = m_glideTimer.isActive();
    const double seconds = gliding ? glideElapsed() : glideSeconds;
    const qreal target = targetOffset();
    m_offset = gliding ? m_offsetFrom + (target - m_offsetFrom) * glideProgress(seconds) : target;
    const size_t from = std::min(m_currentFrom.value_or(*to), m_rows.size() - 1);
    const double eased = Easing::easeInOut(seconds / LyricsPanel::styleSeconds);
    // The rows' pictures at the pixels per point of the picture they are drawn in.
    const qreal r = device.m11();
    const qreal pad = pictureMargin();

    std::vector<RowDraw> draws;
    const auto draw = [&](const Row& row, const LyricsPanel::RowStyle& style, double weight, qreal scale, qreal y) {
        if (weight <= 0)
            return;
        RowDraw d{picture(row, style.blur, r), device, style.opacity * weight, {}};
        d.transform.translate(padding(), y + row.height / 2);
        d.transform.scale(scale, scale);
        d.transform.translate(0, -row.height / 2);
        d.rect = QRectF(-pad, -pad, d.image.width() / r, d.image.height() / r);
        draws.push_back(std::move(d));
    };
    for (size_t k = 0; k < m_rows.size(); ++k) {
        const Row& row = m_rows[k];
        const qreal y = row.top - m_offset;
        if (y + row.height + pad < 0 || y - pad > height())
            continue;
        const auto position = static_cast<int64_t>(k);
        const LyricsPanel::RowStyle now = LyricsPanel::rowStyle(position - static_cast<int64_t>(*to), m_s);
        const LyricsPanel::RowStyle before = LyricsPanel::rowStyle(position - static_cast<int64_t>(from), m_s);
        const qreal scale = before.scale + (now.scale - before.scale) * eased;
        if (before == now || eased >= 1) {
            draw(row, now, 1, scale, y);
        } else {
            draw(row, before, 1 - eased, scale, y);
            draw(row, now, eased, scale, y);
        }
    }
    return draws;
}

// Qt 6.4 hands a fill of 96 spans or more to its GUI thread pool in pieces
// and waits for them; for pictures of this size the hand-offs cost more than
// the filling. What comes as one span a line (a picture drawn unscaled, the
// fade) is drawn in bands of whole device lines, few enough to stay on this
// thread: a band's clip leaves each of its pixels as the whole fill makes it.
// A picture drawn scaled comes as up to three spans a line, and where Qt's
// pieces part a line its pixels are sampled from where that piece begins:
// it is drawn piece by piece as Qt would cut it, all on this thread.
void LyricsView::render(QPainter& painter)
{
    const QTransform device = painter.transform();
    const std::vector<RowDraw> draws = rowDraws(device);
    const QRect lines(0, 0, painter.device()->width(), painter.device()->height());
    QRectF reached;
    for (const RowDraw& d : draws) {
        painter.save();
        painter.setTransform(d.transform);
        painter.setOpacity(d.opacity);
        const bool unscaled = d.transform.type() <= QTransform::TxTranslate && d.rect.size() == QSizeF(d.image.size());
        const QRectF area = d.transform.mapRect(d.rect);
        if (unscaled)
            inBands(painter, lines, area, [&](const QRect&) { painter.drawImage(d.rect, d.image); });
        else
            drawImageOnThisThread(painter, d.rect, d.image);
        painter.restore();
        reached |= area;
    }
    if (draws.empty())
        return;
    // The fade keeps only what it covers: where nothing was drawn, or where
    // it is opaque, it has nothing to do.
    QLinearGradient mask(0, 0, 0, height());
    for (const GradientStop& stop : LyricsPanel::fadeMask(m_bare))
        mask.setColorAt(stop.location, QColor::fromRgbF(0, 0, 0, static_cast<float>(stop.color.opacity)));
    const QBrush brush(mask);
    // A glide draws the same fade on every frame: what it keeps of each
    // pixel is worked out once and applied, where the picture allows.
    auto* picture = painter.device()->devType() == QInternal::Image ? static_cast<QImage*>(painter.device()) : nullptr;
    if (picture && !m_fade.fits(*picture, device, boundingRect(), brush))
        m_fade = KeptFade(picture->size(), device, boundingRect(), brush);
    const bool kept = picture && m_fade.fits(*picture, device, boundingRect(), brush);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    inBands(painter, lines, reached, [&](const QRect& band) {
        if (fadeIsOpaque(band, device))
            return;
        if (kept)
            m_fade.apply(*picture, band.top(), band.bottom() + 1);
        else
            painter.fillRect(boundingRect(), brush);
    });
}

// Runs `draw` once for each band of device lines that `area` reaches, each
// clipped to its band.
void LyricsView::inBands(QPainter& painter, const QRect& lines, const QRectF& area,
                         const std::function<void(const QRect&)>& draw)
{
    const int first = std::max(lines.top(), static_cast<int>(std::floor(area.top())) - edgeLines);
    const int end = std::min(lines.bottom() + 1, static_cast<int>(std::ceil(area.bottom())) + edgeLines);
    const QTransform transform = painter.transform();
    for (int top = first; top < end; top += bandLines) {
        const QRect band(lines.left(), top, lines.width(), std::min(bandLines, end - top));
        painter.resetTransform();
        painter.setClipRect(band);
        painter.setTransform(transform);
        draw(band);
    }
    painter.setClipping(false);
}

// Whether the fade is opaque black over the whole band. Its colour table has
// 1,024 steps, each of which may round to the next: a margin of several
// steps past each stop is left to the fade.
bool LyricsView::fadeIsOpaque(const QRect& band, const QTransform& device) const
{
    const std::array<GradientStop, 4> stops = LyricsPanel::fadeMask(m_bare);
    const auto at = [&](double location) { return device.map(QPointF(0, location * height())).y(); };
    const qreal margin = edgeLines + (at(1) - at(0)) / 128;
    for (size_t k = 0; k + 1 < stops.size(); ++k) {
        if (stops[k].color.opacity < 1 || stops[k + 1].color.opacity < 1)
            continue;
        if (band.top() >= at(stops[k].location) + margin && band.bottom() + 1 <= at(stops[k + 1].location) - margin)
            return true;
    }
    return false;
}

} // namespace qv
