#include "app/linux/AgentPicture.h"

#include "scene/logic/AgentIcon.h"
#include "scene/qt/pictures/AgentPictures.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {

constexpr const char* dataFolder = "quorvalent/";

} // namespace

QString agentKey(const std::string& agent)
{
    return QString::fromStdString(AgentIcon::key(agent));
}

std::optional<QString> agentPicturePath(const std::string& agent)
{
    // The pictures the scene shows, as a path QFile reads.
    const QString resource = AgentPictures::url(agent);
    if (resource.startsWith(QLatin1String("qrc:")))
        return resource.mid(3);
    const QString name = QString::fromStdString(AgentIcon::resourceName(AgentIcon::key(agent)));
    const QString data = QStandardPaths::locate(QStandardPaths::GenericDataLocation, dataFolder + name);
    if (!data.isEmpty())
        return data;
    return std::nullopt;
}

} // namespace qv
