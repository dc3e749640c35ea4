#pragma once

#include "scene/qt/models/SaverSceneModel.h"
#include "scene/qt/models/SideInputs.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace qv {

// The queue layout's list as its views bind it: the header and subtitle, and
// one row per session up next (or per recent step when nothing else runs).
class QueueListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::SaverSceneModel* scene READ scene WRITE setScene NOTIFY sceneChanged)
    // Keeps showing its last session when there is none to show: the models
    // of a side layout that fades away once the scene has left it.
    Q_PROPERTY(bool lingers READ lingers WRITE setLingers NOTIFY lingersChanged)
    Q_PROPERTY(QString header READ header NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool showsNothingElse READ showsNothingElse NOTIFY changed)
    Q_PROPERTY(QString nothingElseText READ nothingElseText CONSTANT)
    Q_PROPERTY(QVariantMap sizes READ sizes NOTIFY changed)

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        SubtitleColorRole,
        HasArtRole,
        PictureRole,      // the agent's picture; empty: the tile
        TileStartRole,    // the tile's gradient, top-leading
        TileEndRole,      // to bottom-trailing
        TileGlyphRole,
        TrailingGlyphRole, // empty for step rows
        TrailingColorRole,
        DividerRole,
        DividerPaddingRole,
    };
    Q_ENUM(Role)

    // One row as the views draw it.
    struct Row {
        QString id;
        QString title;
        QString subtitle;
        QColor subtitleColor;
        bool hasArt = false;
        QString picture;
        QColor tileStart;
        QColor tileEnd;
        QString tileGlyph;
        QString trailingGlyph;
        QColor trailingColor;
        bool divider = false;
        qreal dividerPadding = 0;

        bool operator==(const Row&) const = default;
    };

    explicit QueueListModel(QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] SaverSceneModel* scene() const { return m_scene; }
    void setScene(SaverSceneModel* scene);
    [[nodiscard]] bool lingers() const { return m_follower.lingers(); }
    void setLingers(bool lingers);
    [[nodiscard]] const QString& header() const { return m_header; }
    [[nodiscard]] const QString& subtitle() const { return m_subtitle; }
    [[nodiscard]] bool showsNothingElse() const { return m_showsNothingElse; }
    [[nodiscard]] QString nothingElseText() const { return tr("Nothing else is running."); }
    [[nodiscard]] const QVariantMap& sizes() const { return m_sizes; }
    [[nodiscard]] const std::vector<Row>& rows() const { return m_rows; }

Q_SIGNALS:
    void lingersChanged();
    void sceneChanged();
    void changed();

private:
    void refresh();
    void replaceRows(std::vector<Row> rows);
    // Removes the rows whose ids are not among `rows`.
    void removeGone(const std::vector<Row>& rows);

    QPointer<SaverSceneModel> m_scene;
    SceneFollower m_follower;
    QString m_header;
    QString m_subtitle;
    bool m_showsNothingElse = false;
    QVariantMap m_sizes;
    std::vector<Row> m_rows;
};

} // namespace qv
