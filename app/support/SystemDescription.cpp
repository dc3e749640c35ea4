#include "app/support/SystemDescription.h"

#include "app/support/BusServices.h"
#include "core/sys/Files.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdlib>
#include <exception>
#include <map>
#include <sys/utsname.h>

namespace qv {

namespace {

// The processor this copy was built for.
constexpr const char* buildArchitecture =
#if defined(__x86_64__)
    "x86_64";
#elif defined(__aarch64__)
    "arm64";
#elif defined(__i386__)
    "i386";
#else
    "unknown processor";
#endif

std::optional<std::string> fileText(const std::string& path, uint64_t limit = 64 * 1024)
{
    try {
        return readWholeFile(path, limit);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// os-release values may be quoted; the quotes' escapes are left as written.
std::string unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::string machineModel()
{
    const auto product = fileText("/sys/class/dmi/id/product_name", 256);
    const std::string name = product ? firstLine(*product) : std::string();
    return name.empty() ? buildArchitecture : name + " " + buildArchitecture;
}

std::string kernelRelease()
{
    utsname names{};
    return ::uname(&names) == 0 ? std::string(names.release) : std::string("?");
}

} // namespace

std::string distributionName(std::string_view osRelease)
{
    std::map<std::string, std::string, std::less<>> values;
    while (!osRelease.empty()) {
        const size_t end = osRelease.find('\n');
        const std::string_view line = osRelease.substr(0, end);
        osRelease.remove_prefix(end == std::string_view::npos ? osRelease.size() : end + 1);
        const size_t equals = line.find('=');
        if (equals != std::string_view::npos && !line.starts_with('#'))
            values.emplace(std::string(line.substr(0, equals)), unquoted(line.substr(equals + 1)));
    }
    if (const auto pretty = values.find("PRETTY_NAME"); pretty != values.end() && !pretty->second.empty())
        return pretty->second;
    const auto name = values.find("NAME");
    if (name == values.end() || name->second.empty())
        return "?";
    const auto version = values.find("VERSION");
    return version == values.end() ? name->second : name->second + " " + version->second;
}

std::string desktopSession(const Environment& environment)
{
    const auto set = [&](const char* name) {
        const auto value = environment(name);
        return value && !value->empty() ? value : std::nullopt;
    };
    const std::string desktop = set("XDG_CURRENT_DESKTOP").value_or("?");
    const auto type = set("XDG_SESSION_TYPE");
    std::string drawing;
    if (type == "wayland" || (!type && set("WAYLAND_DISPLAY")))
        drawing = "Wayland";
    else if (type == "x11" || (!type && set("DISPLAY")))
        drawing = "X11";
    else
        drawing = type.value_or("no display");
    return desktop + " · " + drawing;
}

SystemDescription describeSystem()
{
    SystemDescription system;
    auto osRelease = fileText("/etc/os-release");
    if (!osRelease)
        osRelease = fileText("/usr/lib/os-release");
    system.distribution = osRelease ? distributionName(*osRelease) : std::string("?");
    system.kernel = kernelRelease();
    system.machine = machineModel();
    system.desktop = desktopSession([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    system.busServices = busServicesAnswering(QDBusConnection::sessionBus(), QDBusConnection::systemBus());
    system.appPath = QCoreApplication::applicationFilePath().toStdString();
    return system;
}

} // namespace qv
