#include "app/linux/SystemSettings.h"

#include "core/sys/ALog.h"

#include <QProcess>

#include <algorithm>

namespace qv {

namespace {

QStringList screenLockCommand(const QString& desktop)
{
    if (desktop == u"gnome" || desktop == u"ubuntu" || desktop == u"unity")
        return {QStringLiteral("gnome-control-center"), QStringLiteral("privacy")};
    if (desktop == u"x-cinnamon" || desktop == u"cinnamon")
        return {QStringLiteral("cinnamon-settings"), QStringLiteral("screensaver")};
    if (desktop == u"kde")
        return {QStringLiteral("systemsettings"), QStringLiteral("kcm_screenlocker")};
    if (desktop == u"xfce")
        return {QStringLiteral("xfce4-screensaver-preferences")};
    if (desktop == u"mate")
        return {QStringLiteral("mate-screensaver-preferences")};
    return {};
}

} // namespace

std::vector<QStringList> SystemSettings::screenLockCommands(const QString& currentDesktop)
{
    std::vector<QStringList> commands;
    for (const QString& desktop : currentDesktop.split(u':', Qt::SkipEmptyParts)) {
        const QStringList command = screenLockCommand(desktop.trimmed().toLower());
        if (!command.isEmpty() && std::find(commands.begin(), commands.end(), command) == commands.end())
            commands.push_back(command);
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
