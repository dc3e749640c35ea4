#pragma once

#include "scene/qt/models/SaverSceneModel.h"
#include "scene/qt/models/SideInputs.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The frame of the lyrics and queue layouts as their views bind it: where
// the two columns stand, what the trailing one shows, today's usage, the
// layout pill, and the title's frame reported back to the scene.
class SideLayoutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::SaverSceneModel* scene READ scene WRITE setScene NOTIFY sceneChanged)
    // Keeps showing its last session when there is none to show: the models
    // of a side layout that fades away once the scene has left it.
    Q_PROPERTY(bool lingers READ lingers WRITE setLingers NOTIFY lingersChanged)
    // The scene's host takes layout choices (the scene has a layout action).
    Q_PROPERTY(bool layoutChoice READ layoutChoice WRITE setLayoutChoice NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY changed)
    // "queue", "lyrics" or "narration".
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString narrationText READ narrationText NOTIFY changed)
    // The focused session's stream, as the lyrics panel takes it.
    Q_PROPERTY(QVariantList streamLines READ streamLines NOTIFY streamChanged)
    Q_PROPERTY(QString glass READ glass NOTIFY changed)
    Q_PROPERTY(QString usageText READ usageText NOTIFY changed)
    // The player column: leading edge, width, and the line it stands on.
    Q_PROPERTY(qreal playerX READ playerX NOTIFY changed)
    Q_PROPERTY(qreal playerWidth READ playerWidth NOTIFY changed)
    Q_PROPERTY(qreal playerBottom READ playerBottom NOTIFY changed)
    Q_PROPERTY(QRectF trailingFrame READ trailingFrame NOTIFY changed)
    Q_PROPERTY(qreal lyricsAnchor READ lyricsAnchor CONSTANT)
    // The pill's items in order: {glyph, layout, current, enabled, symbolColor, capsuleColor}.
    Q_PROPERTY(QVariantList pillItems READ pillItems NOTIFY changed)
    Q_PROPERTY(QVariantMap sizes READ sizes NOTIFY changed)

public:
    explicit SideLayoutModel(QObject* parent = nullptr);

    [[nodiscard]] SaverSceneModel* scene() const { return m_scene; }
    void setScene(SaverSceneModel* scene);
    [[nodiscard]] bool lingers() const { return m_follower.lingers(); }
    void setLingers(bool lingers);
    [[nodiscard]] bool layoutChoice() const { return m_layoutChoice; }
    void setLayoutChoice(bool choice);

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] const QString& sessionId() const { return m_sessionId; }
    [[nodiscard]] const QString& content() const { return m_content; }
    [[nodiscard]] const QString& narrationText() const { return m_narrationText; }
    [[nodiscard]] const QVariantList& streamLines() const { return m_streamLines; }
    [[nodiscard]] const QString& glass() const { return m_glass; }
    [[nodiscard]] const QString& usageText() const { return m_usageText; }
    [[nodiscard]] qreal playerX() const { return m_player.x(); }
    [[nodiscard]] qreal playerWidth() const { return m_player.width(); }
    [[nodiscard]] qreal playerBottom() const { return m_player.bottom(); }
    [[nodiscard]] const QRectF& trailingFrame() const { return m_trailing; }
    [[nodiscard]] qreal lyricsAnchor() const;
    [[nodiscard]] const QVariantList& pillItems() const { return m_pillItems; }
    [[nodiscard]] const QVariantMap& sizes() const { return m_sizes; }

    // A tap on the pill's item `index`: hands its layout to the scene's
    // host, also when it already shows; nothing without a layout choice.
    Q_INVOKABLE void choose(int index);

    // The title's frame inside the player column, `columnHeight` high: the
    // scene stores it in its own coordinates for its title-behind decision.
    Q_INVOKABLE void reportTitle(const QRectF& title, qreal columnHeight);

Q_SIGNALS:
    void lingersChanged();
    void sceneChanged();
    void changed();
    void streamChanged();
    void layoutChosen(const QString& layout);

private:
    void refresh();

    QPointer<SaverSceneModel> m_scene;
    SceneFollower m_follower;
    bool m_layoutChoice = false;
    bool m_shown = false;
    QString m_sessionId;
    QString m_content;
    QString m_narrationText;
    QString m_usageText;
    QVariantList m_streamLines;
    QString m_glass;
    QRectF m_player;
    QRectF m_trailing;
    QVariantList m_pillItems;
    QVariantMap m_sizes;
};

} // namespace qv
