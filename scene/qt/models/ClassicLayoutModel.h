#pragma once

#include "scene/logic/ClassicLayout.h"
#include "scene/qt/models/PlayerCardModel.h"
#include "scene/qt/models/SaverSceneModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qv {

// What the classic layout shows, for the scene's feed at the scene's current
// second: the focused session's card and lyrics, or the empty pill; the
// footer; and where the stack and the footer go. Follows the scene's model.
class ClassicLayoutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::SaverSceneModel* scene READ scene WRITE setScene NOTIFY sceneChanged)
    // The card stack's and the footer text's heights as laid out, in points.
    Q_PROPERTY(qreal stackHeight READ stackHeight WRITE setStackHeight NOTIFY arrangementChanged)
    Q_PROPERTY(qreal footerHeight READ footerHeight WRITE setFooterHeight NOTIFY arrangementChanged)
    Q_PROPERTY(qv::PlayerCardModel* card READ card CONSTANT)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(QString glass READ glass NOTIFY changed)
    // The session's stream lines for the lyrics panel: maps of "text", "at" and "index".
    Q_PROPERTY(QVariantList streamLines READ streamLines NOTIFY streamChanged)
    Q_PROPERTY(bool showsLyrics READ showsLyrics NOTIFY streamChanged)
    Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY arrangementChanged)
    Q_PROPERTY(qreal lyricsHeight READ lyricsHeight NOTIFY arrangementChanged)
    Q_PROPERTY(qreal stackTop READ stackTop NOTIFY arrangementChanged)
    Q_PROPERTY(qreal footerTop READ footerTop NOTIFY arrangementChanged)

public:
    explicit ClassicLayoutModel(QObject* parent = nullptr);

    [[nodiscard]] SaverSceneModel* scene() const { return m_scene; }
    void setScene(SaverSceneModel* scene);
    [[nodiscard]] qreal stackHeight() const { return m_stackHeight; }
    void setStackHeight(qreal height);
    [[nodiscard]] qreal footerHeight() const { return m_footerHeight; }
    void setFooterHeight(qreal height);

    [[nodiscard]] PlayerCardModel* card() { return &m_card; }
    [[nodiscard]] bool hasSession() const { return m_hasSession; }
    [[nodiscard]] const QString& sessionId() const { return m_sessionId; }
    [[nodiscard]] const QString& footer() const { return m_footer; }
    [[nodiscard]] const QString& glass() const { return m_glass; }
    [[nodiscard]] const QVariantList& streamLines() const { return m_streamLines; }
    [[nodiscard]] bool showsLyrics() const { return !m_streamLines.isEmpty(); }
    [[nodiscard]] bool showsFooter() const { return m_arrangement.showsFooter; }
    [[nodiscard]] qreal lyricsHeight() const { return m_arrangement.lyricsHeight; }
    [[nodiscard]] qreal stackTop() const { return m_arrangement.stackTop; }
    [[nodiscard]] qreal footerTop() const { return m_arrangement.footerTop; }

    // The card's previous and next buttons: the focus moves through the feed's list.
    Q_INVOKABLE void previous();
    Q_INVOKABLE void next();

Q_SIGNALS:
    void sceneChanged();
    void changed();
    void streamChanged();
    void arrangementChanged();

private:
    void refresh();
    void arrange();
    void step(int64_t delta);

    QPointer<SaverSceneModel> m_scene;
    QMetaObject::Connection m_feedConnection;
    qreal m_stackHeight = 0;
    qreal m_footerHeight = 0;
    PlayerCardModel m_card;
    bool m_hasSession = false;
    QString m_sessionId;
    QString m_footer;
    QString m_glass;
    QVariantList m_streamLines;
    ClassicLayout::Arrangement m_arrangement;
};

} // namespace qv
