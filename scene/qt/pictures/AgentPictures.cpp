#include "scene/qt/pictures/AgentPictures.h"

#include "scene/qt/pictures/PictureDecoding.h"

#include <QFileInfo>
#include <QUrl>

namespace qv::AgentPictures {

QStringList folders()
{
    return {QStringLiteral(":/qt/qml/Quorvalent/Scene/resources/"), QStringLiteral(":/qt/qml/Quorvalent/App/resources/")};
}

std::optional<std::string> find(const QStringList& folders, const std::string& name)
{
    const QString file = QString::fromStdString(name);
    for (const QString& folder : folders) {
        const QString path = folder + file;
        if (!QFileInfo(path).isFile())
            continue;
        // A file that does not read as a picture counts as none, in this
        // place and the next alike.
        if (PictureDecoder(path).decodeWithin(ownPictureLongest).isNull())
            return std::nullopt;
        const QUrl url = path.startsWith(u':') ? QUrl(QStringLiteral("qrc") + path) : QUrl::fromLocalFile(path);
        return url.toString().toStdString();
    }
    return std::nullopt;
}

AgentIcon& icons()
{
    static AgentIcon shared([](const std::string& name) { return find(folders(), name); });
    return shared;
}

QString url(const std::string& agent)
{
    const std::optional<std::string> picture = icons().image(agent);
    return picture ? QString::fromStdString(*picture) : QString();
}

} // namespace qv::AgentPictures
