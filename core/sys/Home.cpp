#include "core/sys/Home.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qv {

std::optional<std::string> passwordHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    if (!found->pw_dir || found->pw_dir[0] == '\0')
        return std::nullopt;
    return std::string(found->pw_dir);
}

std::optional<std::string> environmentHome()
{
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0')
        return std::nullopt;
    return std::string(home);
}

std::string chooseHome(const std::optional<std::string>& first, const std::optional<std::string>& second)
{
    if (first)
        return *first;
    if (second)
        return *second;
    return "/";
}

std::string userHome()
{
    return chooseHome(passwordHome(), environmentHome());
}

std::string hookHome()
{
    const auto fromEnvironment = environmentHome();
    return fromEnvironment ? *fromEnvironment : chooseHome(passwordHome(), std::nullopt);
}

} // namespace qv
