#include "scene/qt/models/SideLayoutModel.h"

#include "core/feed/AgentFeed.h"
#include "scene/logic/LayoutPill.h"
#include "scene/logic/SideLayout.h"
#include "scene/logic/SideViews.h"
#include "scene/qt/models/QtValues.h"
#include "scene/qt/models/SaverSceneModel.h"
#include "scene/qt/models/StreamList.h"

namespace qv {

namespace {

QString contentName(SideLayout::Content content)
{
    switch (content) {
    case SideLayout::Content::queue: return QStringLiteral("queue");
    case SideLayout::Content::lyrics: return QStringLiteral("lyrics");
    case SideLayout::Content::narration: return QStringLiteral("narration");
    }
    return QStringLiteral("queue");
}

SideLayout sideOf(const SideInputs& in)
{
    SideLayout side;
    side.layout = in.composition.layout;
    if (in.session)
        side.session = *in.session;
    if (in.feed)
        side.todayUsage = in.feed->todayUsage();
    side.s = in.composition.s;
    side.size = in.size;
    side.topInset = in.composition.topInset;
    side.bottomInset = in.composition.bottomInset;
    return side;
}

QVariantList pillItemsOf(const LayoutPill& pill)
{
    QVariantList items;
    for (const LayoutPill::Item& item : LayoutPill::items) {
        items.append(QVariantMap{
            {QStringLiteral("glyph"), glyph(item.symbol)},
            {QStringLiteral("layout"), text(rawValue(item.layout))},
            {QStringLiteral("current"), pill.isCurrent(item)},
            {QStringLiteral("enabled"), pill.enabled()},
            {QStringLiteral("symbolColor"), toQColor(pill.symbolColor(item))},
            {QStringLiteral("capsuleColor"), toQColor(pill.capsuleColor(item))},
        });
    }
    return items;
}

QVariantMap sizesAt(double s)
{
    using L = SideLayout;
    using P = LayoutPill;
    return scaledSizes({{"lyricsSize", L::lyricsSize},
                        {"bottomRowTopPadding", L::bottomRowTopPadding},
                        {"usageSize", L::usageSize},
                        {"usageShadowRadius", L::usageShadowRadius},
                        {"pillSpacing", P::spacing},
                        {"pillPadding", P::padding},
                        {"pillSymbolSize", P::symbolSize},
                        {"pillItemWidth", P::itemWidth},
                        {"pillItemHeight", P::itemHeight},
                        {"titleSize", SideTitle::size},
                        {"titleShadowRadius", SideTitle::shadowRadius},
                        {"titleShadowOffsetY", SideTitle::shadowOffsetY},
                        {"cornerClockSpacing", CornerClock::spacing},
                        {"cornerClockTimeSize", CornerClock::timeSize},
                        {"cornerClockDateSize", CornerClock::dateSize},
                        {"cornerClockShadowRadius", CornerClock::shadowRadius}},
                       s);
}

QRectF toQRect(const SceneRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

} // namespace

// The sizes at scale 1 until a scene says otherwise, so that views bound to
// them before the first refresh have lengths to take.
SideLayoutModel::SideLayoutModel(QObject* parent) : QObject(parent), m_sizes(sizesAt(1)) {}

void SideLayoutModel::setScene(SaverSceneModel* scene)
{
    if (scene == m_scene)
        return;
    m_scene = scene;
    Q_EMIT sceneChanged();
    m_follower.follow(scene, this, [this] { refresh(); });
}

void SideLayoutModel::setLingers(bool lingers)
{
    if (!m_follower.setLingers(lingers))
        return;
    Q_EMIT lingersChanged();
    refresh();
}

void SideLayoutModel::setLayoutChoice(bool choice)
{
    if (choice == m_layoutChoice)
        return;
    m_layoutChoice = choice;
    refresh();
}

qreal SideLayoutModel::lyricsAnchor() const
{
    return SideLayout::lyricsAnchor;
}

void SideLayoutModel::refresh()
{
    const SideInputs in = SideInputs::of(m_scene);
    if (m_follower.holds(in))
        return;
    const SideLayout side = sideOf(in);
    const LayoutPill pill{.layout = side.layout, .s = side.s, .hasAction = m_layoutChoice};
    const bool shown = in.shown();
    const QString sessionId = in.session ? QString::fromStdString(in.session->id) : QString();
    const QString content = contentName(side.content());
    const QString narration = QString::fromStdString(side.narrationText());
    const QString usage = QString::fromStdString(side.usageText().value_or(std::string()));
    const QRectF player = toQRect(side.playerFrame(0));
    const QRectF trailing = toQRect(side.trailingFrame());
    QVariantList items = pillItemsOf(pill);
    QVariantMap sizes = sizesAt(side.s);
    QVariantList lines = in.session ? streamList(in.session->stream) : QVariantList();
    if (lines != m_streamLines) {
        m_streamLines = std::move(lines);
        Q_EMIT streamChanged();
    }
    const QString glass = m_scene && m_scene->feed() ? m_scene->feed()->glass() : QString();
    if (shown == m_shown && sessionId == m_sessionId && content == m_content && narration == m_narrationText &&
        usage == m_usageText && player == m_player && trailing == m_trailing && items == m_pillItems &&
        sizes == m_sizes && glass == m_glass)
        return;
    m_glass = glass;
    m_shown = shown;
    m_sessionId = sessionId;
    m_content = content;
    m_narrationText = narration;
    m_usageText = usage;
    m_player = player;
    m_trailing = trailing;
    m_pillItems = std::move(items);
    m_sizes = std::move(sizes);
    Q_EMIT changed();
}

void SideLayoutModel::choose(int index)
{
    if (index < 0 || !m_scene)
        return;
    const SideInputs in = SideInputs::of(m_scene);
    const LayoutPill pill{.layout = in.composition.layout, .s = in.composition.s, .hasAction = m_layoutChoice};
    if (const std::optional<SaverLayout> layout = pill.tap(static_cast<size_t>(index)))
        Q_EMIT layoutChosen(text(rawValue(*layout)));
}

void SideLayoutModel::reportTitle(const QRectF& title, qreal columnHeight)
{
    if (!m_scene)
        return;
    const SideLayout side = sideOf(SideInputs::of(m_scene));
    const SceneRect frame =
        side.titleFrameInScene({title.x(), title.y(), title.width(), title.height()}, columnHeight);
    m_scene->setTitleFrame(toQRect(frame));
}

} // namespace qv
