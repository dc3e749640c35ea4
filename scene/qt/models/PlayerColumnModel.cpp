#include "scene/qt/models/PlayerColumnModel.h"

#include "core/feed/AgentFeed.h"
#include "scene/logic/PlayerColumn.h"
#include "scene/logic/WideProgress.h"
#include "scene/qt/models/QtValues.h"
#include "scene/qt/models/SaverSceneModel.h"
#include "scene/qt/pictures/AgentPictures.h"

namespace qv {

namespace {

QVariantMap sizesAt(double s)
{
    using P = PlayerColumn;
    using W = WideProgress;
    return scaledSizes({{"shadowRadius", P::shadowRadius},
                        {"headerSpacing", P::headerSpacing},
                        {"titleStackSpacing", P::titleStackSpacing},
                        {"agentLineSpacing", P::agentLineSpacing},
                        {"agentPictureSide", P::agentPictureSide},
                        {"agentPictureCornerRadius", P::agentPictureCornerRadius},
                        {"agentLineSize", P::agentLineSize},
                        {"statusSymbolSize", P::statusSymbolSize},
                        {"statusSymbolBottomPadding", P::statusSymbolBottomPadding},
                        {"progressTopPadding", P::progressTopPadding},
                        {"controlsTopPadding", P::controlsTopPadding},
                        {"actionSymbolSize", P::actionSymbolSize},
                        {"sideBoxWidth", P::sideBoxWidth},
                        {"skipSize", P::skipSize},
                        {"toggleSize", P::toggleSize},
                        {"buttonWidth", P::buttonWidth},
                        {"buttonHeight", P::buttonHeight},
                        {"checkmarkSize", P::checkmarkSize},
                        {"counterSize", P::counterSize},
                        {"actionLineSize", P::actionLineSize},
                        {"actionLineTopPadding", P::actionLineTopPadding},
                        {"barHeight", W::barHeight},
                        {"barSpacing", W::spacing},
                        {"progressLabelSize", W::labelSize}},
                       s);
}

PlayerColumnModel::View viewOf(const SideInputs& in)
{
    PlayerColumnModel::View v;
    if (!in.shown())
        return v;
    const PlayerColumn column{.session = *in.session,
                              .now = in.now,
                              .s = in.composition.s,
                              .index = in.feed->focusedIndex(),
                              .count = static_cast<int64_t>(in.feed->sessions().size()),
                              .titleHidden = in.composition.titleBehind};
    const WideProgress progress{.session = column.session, .now = in.now, .s = column.s};
    const AgentSession& session = column.session;
    v.shown = true;
    v.sessionId = QString::fromStdString(session.id);
    v.title = QString::fromStdString(session.title);
    v.titleOpacity = column.titleOpacity();
    v.agentLine = QString::fromStdString(column.agentLine());
    v.agentPicture = AgentPictures::url(session.agent);
    v.headerGlyph = glyph(PlayerColumn::headerSymbol(session.status));
    v.headerColor = toQColor(column.headerSymbolColor());
    v.symbolPulses = column.symbolPulses();
    v.elapsedText = QString::fromStdString(progress.elapsedText());
    v.progressText = QString::fromStdString(progress.statusText());
    v.fill = fillName(progress.fill());
    v.fraction = TurnProgress::fraction(session);
    v.actionGlyph = glyph(session.actionSymbol);
    v.showsSkipButtons = column.showsSkipButtons();
    v.centre = column.centre() == PlayerColumn::Centre::checkmark ? QStringLiteral("checkmark") : QStringLiteral("toggle");
    v.toggleGlyph = glyph(column.toggleSymbol());
    if (const auto counter = column.counter())
        v.counterText = PlayerColumnModel::tr("%1/%2").arg(counter->position).arg(counter->count);
    v.actionLine = QString::fromStdString(column.actionLine());
    v.actionLineColor = toQColor(column.actionLineColor());
    v.sizes = sizesAt(column.s);
    return v;
}

} // namespace

PlayerColumnModel::PlayerColumnModel(QObject* parent) : QObject(parent) {}

qreal PlayerColumnModel::trackOpacity()
{
    return WideProgress::trackOpacity;
}

qreal PlayerColumnModel::fillOpacity()
{
    return WideProgress::fillOpacity;
}

void PlayerColumnModel::setScene(SaverSceneModel* scene)
{
    if (scene == m_scene)
        return;
    m_scene = scene;
    Q_EMIT sceneChanged();
    m_follower.follow(scene, this, [this] { refresh(); });
}

void PlayerColumnModel::setLingers(bool lingers)
{
    if (!m_follower.setLingers(lingers))
        return;
    Q_EMIT lingersChanged();
    refresh();
}

void PlayerColumnModel::refresh()
{
    const SideInputs in = SideInputs::of(m_scene);
    if (m_follower.holds(in))
        return;
    View next = viewOf(in);
    if (next == m_view)
        return;
    const bool elapsedMoved = next.elapsedText != m_view.elapsedText;
    View moved = m_view;
    moved.elapsedText = next.elapsedText;
    if (next == moved) {
        m_view = std::move(next);
        Q_EMIT elapsedTextChanged();
        return;
    }
    if (next.sessionId != m_view.sessionId)
        Q_EMIT sessionReplacing();
    m_view = std::move(next);
    Q_EMIT changed();
    if (elapsedMoved)
        Q_EMIT elapsedTextChanged();
}

void PlayerColumnModel::step(int64_t delta)
{
    if (m_scene && m_scene->feed())
        m_scene->feed()->feed().step(delta);
}

void PlayerColumnModel::previous()
{
    step(-1);
}

void PlayerColumnModel::next()
{
    step(1);
}

void PlayerColumnModel::toggle()
{
    if (m_view.shown && m_view.centre == QStringLiteral("toggle"))
        Q_EMIT toggleRequested(m_view.sessionId);
}

} // namespace qv
