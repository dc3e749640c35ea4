#include "scene/qt/models/StreamList.h"

#include <QVariantMap>

namespace qv {

QVariantList streamList(const std::vector<StreamLine>& stream)
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(stream.size()));
    for (const StreamLine& line : stream)
        list.append(QVariantMap{{QStringLiteral("text"), QString::fromStdString(line.text)},
                                {QStringLiteral("at"), line.at},
                                {QStringLiteral("index"), static_cast<qlonglong>(line.index)}});
    return list;
}

std::vector<StreamLine> streamLines(const QVariantList& list)
{
    std::vector<StreamLine> lines;
    lines.reserve(static_cast<size_t>(list.size()));
    for (const QVariant& item : list) {
        const QVariantMap map = item.toMap();
        lines.push_back({map.value(QStringLiteral("text")).toString().toStdString(),
                         map.value(QStringLiteral("at")).toDouble(), map.value(QStringLiteral("index")).toLongLong()});
    }
    return lines;
}

} // namespace qv
