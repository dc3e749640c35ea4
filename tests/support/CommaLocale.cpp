#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <locale>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::test {

namespace {

constexpr const char* localeName = "de_DE.UTF-8";

bool compileLocale(const std::string& folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        const std::string target = folder + "/" + localeName;
        ::execlp("localedef", "localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Compiling a locale takes a second or two, so it is done once per process
// and the folder removed at exit.
class CompiledLocale {
public:
    CompiledLocale()
    {
        char pattern[] = "/tmp/quorvalent-locale-XXXXXX";
        if (::mkdtemp(pattern) && compileLocale(pattern))
            m_folder = pattern;
    }
    ~CompiledLocale()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    [[nodiscard]] const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
};

bool setCommaLocale()
{
    if (std::setlocale(LC_NUMERIC, localeName))
        return true;
    static const CompiledLocale compiled;
    if (compiled.folder().empty())
        return false;
    ::setenv("LOCPATH", compiled.folder().c_str(), 1);
    return std::setlocale(LC_NUMERIC, localeName) != nullptr;
}

} // namespace

CommaLocale::CommaLocale()
{
    if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
        m_previous = current;
    if (!setCommaLocale())
        return;
    char sample[16];
    std::snprintf(sample, sizeof sample, "%.1f", 1.5);
    m_active = std::string(sample) == "1,5";
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_NUMERIC, m_previous.empty() ? "C" : m_previous.c_str());
}

} // namespace qv::test
