#include "tests/support/ScopedLocale.h"

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

namespace {

// "de_DE.UTF-8" is made from the source "de_DE" and the character map "UTF-8".
bool compileLocale(const std::string& folder, const std::string& name)
{
    const auto dot = name.find('.');
    if (dot == std::string::npos)
        return false;
    const std::string source = name.substr(0, dot);
    const std::string charmap = name.substr(dot + 1);
    const std::string target = folder + "/" + name;
    const pid_t child = ::fork();
    if (child == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::execlp("localedef", "localedef", "-i", source.c_str(), "-f", charmap.c_str(), target.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Compiling a locale takes a second or two, so each is compiled once per
// process, each into its own folder under one that is removed at exit. The C
// library remembers a failed look-up for the search path it used, so every
// new locale makes a new path: its folder is added to LOCPATH's list.
class CompiledLocales {
public:
    CompiledLocales()
    {
        char pattern[] = "/tmp/quorvalent-locale-XXXXXX";
        if (::mkdtemp(pattern))
            m_folder = pattern;
    }
    ~CompiledLocales()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    bool add(const std::string& name)
    {
        const std::string folder = m_folder + "/" + name;
        if (m_folder.empty() || ::mkdir(folder.c_str(), 0700) != 0 || !compileLocale(folder, name))
            return false;
        m_searchPath += (m_searchPath.empty() ? "" : ":") + folder;
        ::setenv("LOCPATH", m_searchPath.c_str(), 1);
        return true;
    }

private:
    std::string m_folder;
    std::string m_searchPath;
};

bool setLocale(int category, const std::string& name)
{
    if (std::setlocale(category, name.c_str()))
        return true;
    static CompiledLocales compiled;
    return compiled.add(name) && std::setlocale(category, name.c_str()) != nullptr;
}

} // namespace

ScopedLocale::ScopedLocale(int category, const std::string& name) : m_category(category)
{
    if (const char* current = std::setlocale(category, nullptr))
        m_previous = current;
    m_active = setLocale(category, name);
}

ScopedLocale::~ScopedLocale()
{
    std::setlocale(m_category, m_previous.empty() ? "C" : m_previous.c_str());
}

} // namespace qv::test
