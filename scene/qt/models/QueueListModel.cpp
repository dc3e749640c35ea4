#include "scene/qt/models/QueueListModel.h"

#include "scene/logic/QueueList.h"
#include "scene/qt/models/QtValues.h"
#include "scene/qt/pictures/AgentPictures.h"

#include <algorithm>

namespace qv {

namespace {

QueueListModel::Row rowOf(const QueueRow& r)
{
    QueueListModel::Row row;
    row.id = QString::fromStdString(r.id);
    row.title = QString::fromStdString(r.title);
    row.subtitle = QString::fromStdString(r.subtitle);
    row.subtitleColor = toQColor(r.subtitleColor());
    if (r.art) {
        row.hasArt = true;
        row.picture = r.art->agent ? AgentPictures::url(*r.art->agent) : QString();
        const auto stops = r.art->gradient();
        row.tileStart = toQColor(stops[0].color);
        row.tileEnd = toQColor(stops[1].color);
        row.tileGlyph = glyph(r.art->symbol);
    }
    if (r.trailingSymbol)
        row.trailingGlyph = glyph(*r.trailingSymbol);
    if (r.trailingColor)
        row.trailingColor = toQColor(*r.trailingColor);
    row.divider = r.divider;
    row.dividerPadding = r.dividerLeadingPadding;
    return row;
}

QVariantMap sizesAt(double s)
{
    using Q = QueueList;
    using A = Artwork;
    return scaledSizes({{"headerSize", Q::headerSize},
                        {"subtitleSize", Q::subtitleSize},
                        {"subtitleTopPadding", Q::subtitleTopPadding},
                        {"subtitleBottomPadding", Q::subtitleBottomPadding},
                        {"nothingElseSize", Q::nothingElseSize},
                        {"rowSpacing", Q::rowSpacing},
                        {"rowVerticalPadding", Q::rowVerticalPadding},
                        {"rowTextSpacing", Q::rowTextSpacing},
                        {"rowTitleSize", Q::rowTitleSize},
                        {"rowSubtitleSize", Q::rowSubtitleSize},
                        {"rowSpacerMinimum", Q::rowSpacerMinimum},
                        {"rowSymbolSize", Q::rowSymbolSize},
                        {"artSide", A::side},
                        {"artPictureCornerRadius", A::pictureCornerRadius},
                        {"artTileCornerRadius", A::tileCornerRadius},
                        {"artSymbolSize", A::symbolSize}},
                       s);
}

} // namespace

QueueListModel::QueueListModel(QObject* parent) : QAbstractListModel(parent) {}

void QueueListModel::setScene(SaverSceneModel* scene)
{
    if (scene == m_scene)
        return;
    m_scene = scene;
    Q_EMIT sceneChanged();
    m_follower.follow(scene, this, [this] { refresh(); });
}

void QueueListModel::setLingers(bool lingers)
{
    if (!m_follower.setLingers(lingers))
        return;
    Q_EMIT lingersChanged();
    refresh();
}

void QueueListModel::refresh()
{
    const SideInputs in = SideInputs::of(m_scene);
    if (m_follower.holds(in))
        return;
    QString header;
    QString subtitle;
    bool nothingElse = false;
    std::vector<Row> rows;
    if (in.shown()) {
        const QueueList queue = QueueList::of(*in.feed, *in.session, in.now, in.composition.s);
        const std::vector<AgentSession> next = queue.upNext();
        header = QueueList::header(next) == QueueList::Header::playingNext ? tr("Playing Next") : tr("Recent Steps");
        subtitle = QString::fromStdString(queue.subtitle(next));
        nothingElse = queue.showsNothingElse(next);
        for (const QueueRow& r : queue.rows(next))
            rows.push_back(rowOf(r));
    }
    replaceRows(std::move(rows));
    QVariantMap sizes = sizesAt(in.composition.s);
    if (header == m_header && subtitle == m_subtitle && nothingElse == m_showsNothingElse && sizes == m_sizes)
        return;
    m_header = header;
    m_subtitle = subtitle;
    m_showsNothingElse = nothingElse;
    m_sizes = std::move(sizes);
    Q_EMIT changed();
}

// Rows keep their place in the list by their ids: the rows that went are
// removed, the new ones inserted and the others moved to their new places,
// so that the views can glide each row from where it stood.
void QueueListModel::replaceRows(std::vector<Row> rows)
{
    removeGone(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto found = std::find_if(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(i, m_rows.size())),
                                        m_rows.end(), [&](const Row& row) { return row.id == rows[i].id; });
        const int at = static_cast<int>(i);
        if (found == m_rows.end()) {
            beginInsertRows({}, at, at);
            m_rows.insert(m_rows.begin() + at, rows[i]);
            endInsertRows();
            continue;
        }
        const int from = static_cast<int>(found - m_rows.begin());
        if (from != at) {
            beginMoveRows({}, from, from, {}, at);
            Row row = std::move(*found);
            m_rows.erase(found);
            m_rows.insert(m_rows.begin() + at, std::move(row));
            endMoveRows();
        }
        if (m_rows[i] == rows[i])
            continue;
        m_rows[i] = std::move(rows[i]);
        Q_EMIT dataChanged(index(at), index(at));
    }
    // Rows of an id that is now there fewer times than before.
    if (m_rows.size() > rows.size()) {
        beginRemoveRows({}, static_cast<int>(rows.size()), static_cast<int>(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
}

void QueueListModel::removeGone(const std::vector<Row>& rows)
{
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0; --i) {
        const QString& id = m_rows[static_cast<size_t>(i)].id;
        if (std::any_of(rows.begin(), rows.end(), [&](const Row& row) { return row.id == id; }))
            continue;
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    }
}

int QueueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant QueueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= m_rows.size())
        return {};
    const Row& row = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case RowIdRole: return row.id;
    case TitleRole: return row.title;
    case SubtitleRole: return row.subtitle;
    case SubtitleColorRole: return row.subtitleColor;
    case HasArtRole: return row.hasArt;
    case PictureRole: return row.picture;
    case TileStartRole: return row.tileStart;
    case TileEndRole: return row.tileEnd;
    case TileGlyphRole: return row.tileGlyph;
    case TrailingGlyphRole: return row.trailingGlyph;
    case TrailingColorRole: return row.trailingColor;
    case DividerRole: return row.divider;
    case DividerPaddingRole: return row.dividerPadding;
    default: return {};
    }
}

QHash<int, QByteArray> QueueListModel::roleNames() const
{
    return {
        {RowIdRole, "rowId"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {SubtitleColorRole, "subtitleColor"},
        {HasArtRole, "hasArt"},
        {PictureRole, "picture"},
        {TileStartRole, "tileStart"},
        {TileEndRole, "tileEnd"},
        {TileGlyphRole, "tileGlyph"},
        {TrailingGlyphRole, "trailingGlyph"},
        {TrailingColorRole, "trailingColor"},
        {DividerRole, "divider"},
        {DividerPaddingRole, "dividerPadding"},
    };
}

} // namespace qv
