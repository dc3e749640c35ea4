#include "app/linux/SystemSettings.h"

#include "core/sys/ALog.h"

#include <QProcess>

namespace qv {

std::vector<QStringList> SystemSettings::screenLockCommands(const QString& currentDesktop)
{
    std::vector<QStringList> commands;
    for (const QString& desktop : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QString name = desktop.trimmed().toLower();
        if (name == u"gnome" || name == u"ubuntu" || name == u"unity")
            commands.push_back({QStringLiteral("gnome-control-center"), QStringLiteral("privacy")});
        else if (name == u"x-cinnamon" || name == u"cinnamon")
            commands.push_back({QStringLiteral("cinnamon-settings"), QStringLiteral("screensaver")});
        else if (name == u"kde")
            commands.push_back({QStringLiteral("systemsettings"), QStringLiteral("kcm_screenlocker")});
        else if (name == u"xfce")
            commands.push_back({QStringLiteral("xfce4-screensaver-preferences")});
        else if (name == u"mate")
            commands.push_back({QStringLiteral("mate-screensaver-preferences")});
    }
    return commands;
}

bool SystemSettings::openScreenLockSettings()
{
    for (const QStringList& command : screenLockCommands(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        if (QProcess::startDetached(command.front(), command.mid(1)))
            return true;
    }
    ALog::app.info("No screen-lock settings to open on this desktop");
    return false;
}

} // namespace qv
