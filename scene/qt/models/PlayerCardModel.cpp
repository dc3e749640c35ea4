#include "scene/qt/models/PlayerCardModel.h"

#include "scene/logic/ContextPill.h"
#include "scene/logic/PlayerCard.h"
#include "scene/logic/ProgressRow.h"
#include "scene/logic/SessionLines.h"
#include "scene/logic/StatusTint.h"
#include "scene/logic/TurnProgress.h"
#include "scene/qt/models/QtValues.h"
#include "scene/qt/pictures/AgentPictures.h"

namespace qv {

namespace {

QVariantMap control(const std::optional<PlayerCard::Control>& c)
{
    if (!c)
        return {};
    return {{QStringLiteral("symbol"), text(c->symbol)},
            {QStringLiteral("size"), c->size},
            {QStringLiteral("enabled"), c->enabled},
            {QStringLiteral("opacity"), c->opacity()}};
}

template <typename T>
void assign(T& field, const T& value, bool& dirty)
{
    dirty = assignChanged(field, value) || dirty;
}

} // namespace

PlayerCardModel::PlayerCardModel(QObject* parent) : QObject(parent) {}

void PlayerCardModel::show(const AgentSession* session, double now, int64_t index, int64_t count, GlassLevel glass)
{
    bool dirty = false;
    assign(m_hasSession, session != nullptr, dirty);
    assign(m_shadowColor, QColor::fromRgbF(0, 0, 0, static_cast<float>(PlayerCard::contentShadowOpacity(glass))),
           dirty);
    m_border.follow(session && session->status == AgentStatus::waiting ? std::optional(session->id) : std::nullopt,
                    now);
    assign(m_waiting, m_border.shown(), dirty);
    bool elapsedMoved = false;
    if (session) {
        const AgentSession& s = *session;
        const bool another = assignChanged(m_sessionId, QString::fromStdString(s.id));
        dirty = dirty || another;
        if (another)
            Q_EMIT sessionIdChanged();
        assign(m_status, text(statusWord(s.status)), dirty);
        assign(m_agent, QString::fromStdString(s.agent), dirty);
        assign(m_agentPicture, AgentPictures::url(s.agent), dirty);
        assign(m_contextText, QString::fromStdString(ContextPill::text(s).value_or("")), dirty);
        assign(m_title, QString::fromStdString(s.title), dirty);
        assign(m_actionLine, QString::fromStdString(qv::actionLine(s, now)), dirty);
        assign(m_actionColor, toQColor(PlayerCard::actionLineColor(s)), dirty);
        assign(m_tint, toQColor(StatusTint::color(s.status)), dirty);
        elapsedMoved = assignChanged(m_elapsedText, QString::fromStdString(TurnProgress::elapsedText(s, now)));
        assign(m_progressLabel, QString::fromStdString(ProgressRow::label(s)), dirty);
        assign(m_fill, fillName(TurnProgress::fill(s)), dirty);
        assign(m_fillFraction, TurnProgress::fraction(s), dirty);
        const PlayerCard::Controls controls = PlayerCard::controls(s, index, count);
        assign(m_streamOpacity, controls.streamOpacity, dirty);
        assign(m_previous, control(controls.previous), dirty);
        assign(m_toggle, control(controls.toggle), dirty);
        assign(m_next, control(controls.next), dirty);
        assign(m_checkmark, controls.checkmark, dirty);
        assign(m_counter, QString::fromStdString(controls.counter), dirty);
    }
    if (dirty)
        Q_EMIT changed();
    if (elapsedMoved)
        Q_EMIT elapsedTextChanged();
    breathe(m_frameDate);
}

void PlayerCardModel::setFrameDate(double date)
{
    if (date == m_frameDate)
        return;
    m_frameDate = date;
    Q_EMIT frameDateChanged();
    breathe(date);
}

void PlayerCardModel::breathe(double date)
{
    const WaitingBorder::Breath breath = m_border.at(date);
    if (breath == m_breath)
        return;
    m_breath = breath;
    Q_EMIT breathChanged();
}

} // namespace qv
