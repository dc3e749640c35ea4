#include "app/linux/Autostart.h"

#include "app/linux/KeyFile.h"
#include "app/model/UserDefaults.h"
#include "core/store/AtomicWrite.h"
#include "core/sys/Files.h"

#include <cerrno>
#include <exception>
#include <string_view>
#include <unistd.h>

namespace qv {

Autostart::Autostart(std::string entryPath, std::string executable)
    : m_entryPath(std::move(entryPath)), m_executable(std::move(executable))
{
}

std::string Autostart::standardEntryPath(const std::string& home)
{
    return joinPath(joinPath(configFolder(home), "autostart"), "quorvalent.desktop");
}

namespace {

// A desktop's startup settings may keep the entry but switch it off, and the
// session then does not start it.
bool switchedOff(std::string_view entry)
{
    const KeyFile file = KeyFile::parse(entry);
    const KeyFile::Group main{"Desktop Entry"};
    return file.value(main, "Hidden") == "true" || file.value(main, "X-GNOME-Autostart-enabled") == "false";
}

} // namespace

bool Autostart::isEnabled() const
{
    if (!pathExists(m_entryPath))
        return false;
    try {
        return !switchedOff(readWholeFile(m_entryPath));
    } catch (const std::exception&) {
        // What the session cannot read, it does not start.
        return false;
    }
}

void Autostart::setEnabled(bool enabled)
{
    if (!enabled) {
        if (::unlink(m_entryPath.c_str()) != 0 && errno != ENOENT)
            throwSystemError(errno, "cannot remove", m_entryPath);
        return;
    }
    makeFolders(parentFolder(m_entryPath), 0755);
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Quorvalent\n"
                              "Exec=" + desktopExecQuoted(m_executable) + "\n"
                              "Icon=quorvalent\n"
                              "X-GNOME-Autostart-enabled=true\n";
    writeFileAtomically(m_entryPath, entry, {.sync = true, .mode = 0644});
}

std::string desktopExecQuoted(const std::string& program)
{
    std::string quoted = "\"";
    for (const char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // Inside the value itself a backslash is escaped once more, and a
    // percent sign would be a field code.
    std::string value;
    for (const char c : quoted) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '%')
            value += "%%";
        else
            value += c;
    }
    return value;
}

} // namespace qv
