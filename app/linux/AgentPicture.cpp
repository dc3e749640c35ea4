#include "app/linux/AgentPicture.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {

constexpr const char* resourceFolder = ":/qt/qml/Quorvalent/App/resources/";
constexpr const char* dataFolder = "quorvalent/";

} // namespace

QString agentKey(const std::string& agent)
{
    QString key;
    for (const char32_t c : QString::fromStdString(agent).toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            key += QString::fromUcs4(&c, 1);
    }
    return key;
}

std::optional<QString> agentPicturePath(const std::string& agent)
{
    const QString name = QStringLiteral("agent-%1.png").arg(agentKey(agent));
    const QString resource = resourceFolder + name;
    if (QFileInfo(resource).isFile())
        return resource;
    const QString data = QStandardPaths::locate(QStandardPaths::GenericDataLocation, dataFolder + name);
    if (!data.isEmpty())
        return data;
    return std::nullopt;
}

} // namespace qv
