#pragma once

#include "core/model/AgentSession.h"
#include "core/store/BackgroundFile.h"
#include "scene/logic/LyricsPanel.h"
#include "scene/qt/pixels/KeptFade.h"
#include "scene/qt/items/RenderedItem.h"
#include "scene/qt/models/SceneFeed.h"
#include "scene/qt/models/StreamList.h"
#include "scene/qt/models/QtValues.h"

#include <QPointer>
#include <QTimer>
#include <QTransform>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qv {

// The lyrics panel's lines as they scroll: the current line bright, the
// others dimmed and blurred by their distance, the current one held at
// `anchorY` of the height, the top and bottom faded out. It moves on by
// itself at reading pace while `active`; a new `identity` (the focused
// session) starts afresh. Redrawn when the cursor moves and during the short
// glide that follows, at most 30 times a second.
class LyricsView : public RenderedItem {
    Q_OBJECT
    QML_ELEMENT
    // Whose clock paces the reading.
    Q_PROPERTY(qv::SceneFeed* feed READ feed WRITE setFeed NOTIFY feedChanged)
    // The stream lines, oldest first: maps of "text", "at" and "index".
    Q_PROPERTY(QVariantList lines READ lines WRITE setLines NOTIFY linesChanged)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity NOTIFY identityChanged)
    Q_PROPERTY(qreal s READ s WRITE setS NOTIFY styleChanged)
    Q_PROPERTY(bool bare READ bare WRITE setBare NOTIFY styleChanged)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY styleChanged)
    Q_PROPERTY(qreal anchorY READ anchorY WRITE setAnchorY NOTIFY styleChanged)
    Q_PROPERTY(QString glass READ glass WRITE setGlass NOTIFY styleChanged)
    // On screen: the panel reads on.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString cursor READ cursor NOTIFY cursorChanged)
    Q_PROPERTY(QString currentText READ currentText NOTIFY cursorChanged)

public:
    explicit LyricsView(QQuickItem* parent = nullptr);
    ~LyricsView() override;

    [[nodiscard]] SceneFeed* feed() const { return m_feed; }
    void setFeed(SceneFeed* feed);
    [[nodiscard]] const QVariantList& lines() const { return m_lineList; }
    void setLines(const QVariantList& lines);
    [[nodiscard]] const QString& identity() const { return m_identity; }
    void setIdentity(const QString& identity);
    [[nodiscard]] qreal s() const { return m_s; }
    void setS(qreal s);
    [[nodiscard]] bool bare() const { return m_bare; }
    void setBare(bool bare);
    [[nodiscard]] qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal size);
    [[nodiscard]] qreal anchorY() const { return m_anchorY; }
    void setAnchorY(qreal anchor);
    [[nodiscard]] const QString& glass() const { return m_glass; }
    void setGlass(const QString& glass);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] QString cursor() const;
    [[nodiscard]] QString currentText() const;

    // Runs one of the 0.3 s reading checks now; for tests.
    Q_INVOKABLE void advanceNow();

Q_SIGNALS:
    void feedChanged();
    void linesChanged();
    void identityChanged();
    void styleChanged();
    void activeChanged();
    void cursorChanged();

protected:
    void render(QPainter& painter) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // A laid-out line: where it sits in the content.
    struct Row {
        QString text;
        qreal top = 0;
        qreal height = 0;
        // Its pictures' keys, made once for each look it is drawn in.
        struct Key {
            qreal blur;
            qreal ratio;
            QByteArray key;
        };
        mutable std::vector<Key> keys;
    };
    // A row's picture as a frame draws it: through which transform, from the
    // item's points to device pixels, and how faint.
    struct RowDraw {
        QImage image;
        QTransform transform;
        qreal opacity = 1;
        QRectF rect;
    };
    template <typename T>
    void setStyle(T& field, const T& value)
    {
        if (!assignChanged(field, value))
            return;
        forgetLayout();
        Q_EMIT styleChanged();
        rerender();
    }
    void restart();
    void appear();
    void follow(LyricsPanel::Scroll scroll);
    void layOut();
    // Lines, sizes or looks changed: the rows are laid out and drawn afresh.
    void forgetLayout();
    // Whether following the cursor would move anything on screen.
    [[nodiscard]] bool glideMovesAnything();
    void stepGlide();
    // The rows of the frame at this moment of the glide, in drawing order.
    [[nodiscard]] std::vector<RowDraw> rowDraws(const QTransform& device);
    static void inBands(QPainter& painter, const QRect& lines, const QRectF& area,
                        const std::function<void(const QRect&)>& draw);
    [[nodiscard]] bool fadeIsOpaque(const QRect& band, const QTransform& device) const;
    void updateTimers();
    [[nodiscard]] qreal contentHeight() const;
    [[nodiscard]] qreal targetOffset() const;
    [[nodiscard]] qreal glideProgress(double seconds) const;
    // Seconds since the glide began.
    [[nodiscard]] double glideElapsed() const;
    // A row's picture in the look of the given blur, kept by what it shows.
    [[nodiscard]] QImage picture(const Row& row, qreal blur, qreal ratio) const;
    [[nodiscard]] const QByteArray& pictureKey(const Row& row, qreal blur, qreal ratio) const;
    [[nodiscard]] QByteArray makePictureKey(const Row& row, qreal blur, qreal ratio) const;
    [[nodiscard]] QImage makePicture(const Row& row, qreal blur, qreal ratio) const;
    [[nodiscard]] QSize pictureSize(const Row& row, qreal ratio) const;
    [[nodiscard]] qreal shadowOpacity() const;
    [[nodiscard]] QFont font() const;
    [[nodiscard]] qreal padding() const;
    [[nodiscard]] qreal pictureMargin() const;
    [[nodiscard]] std::optional<size_t> current() const;

    QPointer<SceneFeed> m_feed;
    QVariantList m_lineList;
    std::vector<StreamLine> m_lines;
    QString m_identity;
    qreal m_s = 1;
    bool m_bare = false;
    qreal m_fontSize = 25;
    qreal m_anchorY = 0.42;
    QString m_glass = QStringLiteral("clear");
    bool m_active = false;
    bool m_shown = false; // appeared since it became active

    std::unique_ptr<LyricsPanel> m_panel;
    std::vector<Row> m_rows;
    qreal m_rowsWidth = -1;

    // The glide after a move of the cursor: from where, and since when.
    qreal m_offset = 0;
    qreal m_offsetFrom = 0;
    std::optional<size_t> m_currentFrom;
    std::optional<size_t> m_glideTo;
    qreal m_glideTarget = 0;
    double m_glideStart = 0; // on the transitions' clock
    QTimer m_glideTimer;
    QTimer m_readTimer;
    // What the top and bottom fade keeps of each pixel, for the pictures' size.
    KeptFade m_fade;
};

} // namespace qv
