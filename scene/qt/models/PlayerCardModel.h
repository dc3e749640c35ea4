#pragma once

#include "core/model/AgentSession.h"
#include "core/store/BackgroundFile.h"
#include "scene/logic/WaitingBorder.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace qv {

// What the player card shows of the focused session, in the card's own
// words: texts, colours, the progress row, the transport controls and the
// waiting border. The classic layout's model feeds it every second; the
// card's view binds to it.
class PlayerCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the classic layout's model")
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY sessionIdChanged)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString agent READ agent NOTIFY changed)
    // The agent's picture address; empty when there is none.
    Q_PROPERTY(QString agentPicture READ agentPicture NOTIFY changed)
    // Empty: no context pill.
    Q_PROPERTY(QString contextText READ contextText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString actionLine READ actionLine NOTIFY changed)
    Q_PROPERTY(QColor actionColor READ actionColor NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(QColor shadowColor READ shadowColor NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY changed)
    // The progress bar's fill: "track", "fraction", "shimmer" or "full".
    Q_PROPERTY(QString fill READ fill NOTIFY changed)
    Q_PROPERTY(qreal fillFraction READ fillFraction NOTIFY changed)
    Q_PROPERTY(qreal streamOpacity READ streamOpacity NOTIFY changed)
    // Each control: "symbol", "size", "enabled" and "opacity"; empty when absent.
    Q_PROPERTY(QVariantMap previous READ previous NOTIFY changed)
    Q_PROPERTY(QVariantMap toggle READ toggle NOTIFY changed)
    Q_PROPERTY(QVariantMap next READ next NOTIFY changed)
    Q_PROPERTY(bool checkmark READ checkmark NOTIFY changed)
    Q_PROPERTY(QString counter READ counter NOTIFY changed)
    // The waiting border: shown while the session waits, breathing with `frameDate`.
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(double frameDate READ frameDate WRITE setFrameDate NOTIFY frameDateChanged)
    Q_PROPERTY(qreal borderOpacity READ borderOpacity NOTIFY breathChanged)
    Q_PROPERTY(qreal glowOpacity READ glowOpacity NOTIFY breathChanged)

public:
    explicit PlayerCardModel(QObject* parent = nullptr);

    // The session at the scene's second `now`, its place in the feed's list
    // and the list's length; nothing when no session is focused.
    void show(const AgentSession* session, double now, int64_t index, int64_t count, GlassLevel glass);

    [[nodiscard]] bool hasSession() const { return m_hasSession; }
    [[nodiscard]] const QString& sessionId() const { return m_sessionId; }
    [[nodiscard]] const QString& status() const { return m_status; }
    [[nodiscard]] const QString& agent() const { return m_agent; }
    [[nodiscard]] const QString& agentPicture() const { return m_agentPicture; }
    [[nodiscard]] const QString& contextText() const { return m_contextText; }
    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const QString& actionLine() const { return m_actionLine; }
    [[nodiscard]] const QColor& actionColor() const { return m_actionColor; }
    [[nodiscard]] const QColor& tint() const { return m_tint; }
    [[nodiscard]] const QColor& shadowColor() const { return m_shadowColor; }
    [[nodiscard]] const QString& elapsedText() const { return m_elapsedText; }
    [[nodiscard]] const QString& progressLabel() const { return m_progressLabel; }
    [[nodiscard]] const QString& fill() const { return m_fill; }
    [[nodiscard]] qreal fillFraction() const { return m_fillFraction; }
    [[nodiscard]] qreal streamOpacity() const { return m_streamOpacity; }
    [[nodiscard]] const QVariantMap& previous() const { return m_previous; }
    [[nodiscard]] const QVariantMap& toggle() const { return m_toggle; }
    [[nodiscard]] const QVariantMap& next() const { return m_next; }
    [[nodiscard]] bool checkmark() const { return m_checkmark; }
    [[nodiscard]] const QString& counter() const { return m_counter; }
    [[nodiscard]] bool waiting() const { return m_waiting; }
    [[nodiscard]] double frameDate() const { return m_frameDate; }
    void setFrameDate(double date);
    [[nodiscard]] qreal borderOpacity() const { return m_breath.lineOpacity; }
    [[nodiscard]] qreal glowOpacity() const { return m_breath.glowOpacity; }

Q_SIGNALS:
    void changed();
    // The turn's elapsed time moves on every second, and alone: of all the
    // card shows, only its text is told.
    void elapsedTextChanged();
    // Another session is shown: its header takes the old one's place.
    void sessionIdChanged();
    void frameDateChanged();
    // Only while the border breathes: the frame clock steps the shimmer too.
    void breathChanged();

private:
    void breathe(double date);

    bool m_hasSession = false;
    QString m_sessionId;
    QString m_status;
    QString m_agent;
    QString m_agentPicture;
    QString m_contextText;
    QString m_title;
    QString m_actionLine;
    QColor m_actionColor;
    QColor m_tint;
    QColor m_shadowColor;
    QString m_elapsedText;
    QString m_progressLabel;
    QString m_fill;
    qreal m_fillFraction = 0;
    qreal m_streamOpacity = 0;
    QVariantMap m_previous;
    QVariantMap m_toggle;
    QVariantMap m_next;
    bool m_checkmark = false;
    QString m_counter;
    bool m_waiting = false;
    double m_frameDate = 0;
    WaitingBorder m_border;
    WaitingBorder::Breath m_breath;
};

} // namespace qv
