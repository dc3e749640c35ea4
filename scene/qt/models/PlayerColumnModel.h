#pragma once

#include "scene/qt/models/SaverSceneModel.h"
#include "scene/qt/models/SideInputs.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The player column and its wide progress as the side layouts' views bind
// them: texts, glyphs, colours, the progress bar's fill and the controls,
// for the scene's focused session at the scene's current second.
class PlayerColumnModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::SaverSceneModel* scene READ scene WRITE setScene NOTIFY sceneChanged)
    // Keeps showing its last session when there is none to show: the models
    // of a side layout that fades away once the scene has left it.
    Q_PROPERTY(bool lingers READ lingers WRITE setLingers NOTIFY lingersChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(qreal titleOpacity READ titleOpacity NOTIFY changed)
    Q_PROPERTY(QString agentLine READ agentLine NOTIFY changed)
    Q_PROPERTY(QString agentPicture READ agentPicture NOTIFY changed)
    Q_PROPERTY(QString headerGlyph READ headerGlyph NOTIFY changed)
    Q_PROPERTY(QColor headerColor READ headerColor NOTIFY changed)
    Q_PROPERTY(bool symbolPulses READ symbolPulses NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    // "track", "fraction", "shimmer" or "full".
    Q_PROPERTY(QString fill READ fill NOTIFY changed)
    Q_PROPERTY(qreal fraction READ fraction NOTIFY changed)
    // The wide bar's own opacities of white, not the classic card's.
    Q_PROPERTY(qreal trackOpacity READ trackOpacity CONSTANT)
    Q_PROPERTY(qreal fillOpacity READ fillOpacity CONSTANT)
    Q_PROPERTY(QString actionGlyph READ actionGlyph NOTIFY changed)
    Q_PROPERTY(bool showsSkipButtons READ showsSkipButtons NOTIFY changed)
    // "toggle" or "checkmark".
    Q_PROPERTY(QString centre READ centre NOTIFY changed)
    Q_PROPERTY(QString toggleGlyph READ toggleGlyph NOTIFY changed)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
    Q_PROPERTY(QString actionLine READ actionLine NOTIFY changed)
    Q_PROPERTY(QColor actionLineColor READ actionLineColor NOTIFY changed)
    Q_PROPERTY(QVariantMap sizes READ sizes NOTIFY changed)

public:
    explicit PlayerColumnModel(QObject* parent = nullptr);

    // Everything the column shows, compared as a whole.
    struct View {
        bool shown = false;
        QString sessionId;
        QString title;
        qreal titleOpacity = 1;
        QString agentLine;
        QString agentPicture;
        QString headerGlyph;
        QColor headerColor;
        bool symbolPulses = false;
        QString elapsedText;
        QString progressText;
        QString fill;
        qreal fraction = 0;
        QString actionGlyph;
        bool showsSkipButtons = false;
        QString centre;
        QString toggleGlyph;
        QString counterText;
        QString actionLine;
        QColor actionLineColor;
        QVariantMap sizes;

        bool operator==(const View&) const = default;
    };

    [[nodiscard]] SaverSceneModel* scene() const { return m_scene; }
    void setScene(SaverSceneModel* scene);
    [[nodiscard]] bool lingers() const { return m_follower.lingers(); }
    void setLingers(bool lingers);
    [[nodiscard]] const View& view() const { return m_view; }

    [[nodiscard]] bool shown() const { return m_view.shown; }
    [[nodiscard]] const QString& sessionId() const { return m_view.sessionId; }
    [[nodiscard]] const QString& title() const { return m_view.title; }
    [[nodiscard]] qreal titleOpacity() const { return m_view.titleOpacity; }
    [[nodiscard]] const QString& agentLine() const { return m_view.agentLine; }
    [[nodiscard]] const QString& agentPicture() const { return m_view.agentPicture; }
    [[nodiscard]] const QString& headerGlyph() const { return m_view.headerGlyph; }
    [[nodiscard]] const QColor& headerColor() const { return m_view.headerColor; }
    [[nodiscard]] bool symbolPulses() const { return m_view.symbolPulses; }
    [[nodiscard]] const QString& elapsedText() const { return m_view.elapsedText; }
    [[nodiscard]] const QString& progressText() const { return m_view.progressText; }
    [[nodiscard]] const QString& fill() const { return m_view.fill; }
    [[nodiscard]] qreal fraction() const { return m_view.fraction; }
    [[nodiscard]] static qreal trackOpacity();
    [[nodiscard]] static qreal fillOpacity();
    [[nodiscard]] const QString& actionGlyph() const { return m_view.actionGlyph; }
    [[nodiscard]] bool showsSkipButtons() const { return m_view.showsSkipButtons; }
    [[nodiscard]] const QString& centre() const { return m_view.centre; }
    [[nodiscard]] const QString& toggleGlyph() const { return m_view.toggleGlyph; }
    [[nodiscard]] const QString& counterText() const { return m_view.counterText; }
    [[nodiscard]] const QString& actionLine() const { return m_view.actionLine; }
    [[nodiscard]] const QColor& actionLineColor() const { return m_view.actionLineColor; }
    [[nodiscard]] const QVariantMap& sizes() const { return m_view.sizes; }

    // The transport buttons: the feed's focus steps back or on; the toggle
    // asks the scene's host to pause or resume the focused session.
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void lingersChanged();
    // Another session is about to be shown, told while the old one's texts
    // are still there: the leaving header keeps a copy of them.
    void sessionReplacing();
    void sceneChanged();
    void changed();
    // The turn's elapsed time moves on every second, mostly alone: then of
    // all the column shows, only its text is told.
    void elapsedTextChanged();
    void toggleRequested(const QString& sessionId);

private:
    void refresh();
    void step(int64_t delta);

    QPointer<SaverSceneModel> m_scene;
    SceneFollower m_follower;
    View m_view;
};

} // namespace qv
