#include "app/linux/ScreenLockSettings.h"

#include "core/sys/ALog.h"
#include "core/sys/ScreenSaverServices.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <array>

namespace qv::ScreenLockSettings {

namespace {

struct Known {
    std::string_view desktop; // as XDG_CURRENT_DESKTOP names it, lower case
    std::string_view program;
    std::string_view argument; // empty for none
};

// GNOME keeps the screen blank and lock delays on its privacy page.
constexpr std::array<Known, 8> known{{
    {"gnome", "gnome-control-center", "privacy"},
    {"unity", "gnome-control-center", "privacy"},
    {"budgie", "budgie-control-center", "privacy"},
    {"kde", "systemsettings", "kcm_screenlocker"},
    {"x-cinnamon", "cinnamon-settings", "screensaver"},
    {"cinnamon", "cinnamon-settings", "screensaver"},
    {"mate", "mate-screensaver-preferences", ""},
    {"xfce", "xfce4-screensaver-preferences", ""},
}};

Command commandOf(const Known& entry)
{
    Command command{std::string(entry.program), {}};
    if (!entry.argument.empty())
        command.arguments.emplace_back(entry.argument);
    return command;
}

} // namespace

std::optional<Command> commandFor(std::string_view currentDesktop,
                                  const std::function<bool(const std::string&)>& installed)
{
    for (const std::string& desktop : desktopNames(currentDesktop)) {
        for (const Known& entry : known) {
            if (entry.desktop == desktop)
                return commandOf(entry);
        }
    }
    for (const Known& entry : known) {
        if (installed(std::string(entry.program)))
            return commandOf(entry);
    }
    return std::nullopt;
}

void open()
{
    const auto command = commandFor(currentDesktop(), [](const std::string& program) {
        return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
    });
    if (!command) {
        ALog::app.info("No screen-lock settings to open on this desktop");
        return;
    }
    QStringList arguments;
    for (const std::string& argument : command->arguments)
        arguments << QString::fromStdString(argument);
    if (!QProcess::startDetached(QString::fromStdString(command->program), arguments))
        ALog::app.info("Cannot start {}", command->program);
}

} // namespace qv::ScreenLockSettings
