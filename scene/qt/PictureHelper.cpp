#include "scene/qt/PictureHelper.h"

#include "core/sys/Files.h"
#include "core/sys/SpawnSettings.h"
#include "scene/picture/PictureLimits.h"

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qv::PictureHelper {

namespace {

constexpr const char* programName = "quorvalent-picture";
// A helper that neither answers nor uses up its processor time (a file on a
// stalled network share) is given up on after this long.
constexpr std::chrono::seconds answerDeadline{120};
// Far more files than the application shows in a session.
constexpr size_t rememberedRefusals = 512;

// One version of one file, as the refusals are remembered by.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedNs = 0;

    auto operator<=>(const Identity&) const = default;
};

Identity identityOf(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return {};
    return {info.st_dev, info.st_ino, info.st_size, int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Pictures refused for what they cost: a second decode would cost it again.
class Refusals {
public:
    std::optional<PictureAnswer> find(const Identity& file)
    {
        const std::scoped_lock hold(m_mutex);
        const auto found = m_refusals.find(file);
        return found == m_refusals.end() ? std::nullopt : std::optional(found->second);
    }

    void remember(const Identity& file, const PictureAnswer& answer)
    {
        const std::scoped_lock hold(m_mutex);
        if (m_refusals.size() >= rememberedRefusals)
            m_refusals.clear();
        m_refusals.emplace(file, PictureAnswer::refused(answer.refusal, true));
    }

private:
    std::mutex m_mutex;
    std::map<Identity, PictureAnswer> m_refusals;
};

// What follows lives as long as the process and is never destroyed: a decode
// may still be under way on a pool's thread while the process exits.

Refusals& refusals()
{
    static auto* shared = new Refusals;
    return *shared;
}

// The helpers under way, so that a quitting application can end them.
class Running {
public:
    // False once stopAll() has come: the helper is ended at once.
    bool add(pid_t pid)
    {
        const std::scoped_lock hold(m_mutex);
        if (m_stopping) {
            ::kill(pid, SIGKILL);
            return false;
        }
        m_pids.insert(pid);
        return true;
    }

    void remove(pid_t pid)
    {
        const std::scoped_lock hold(m_mutex);
        m_pids.erase(pid);
    }

    [[nodiscard]] bool stopping()
    {
        const std::scoped_lock hold(m_mutex);
        return m_stopping;
    }

    void stopAll()
    {
        const std::scoped_lock hold(m_mutex);
        m_stopping = true;
        // Not yet waited for, so no pid here can belong to another process.
        for (const pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
    }

private:
    std::mutex m_mutex;
    std::set<pid_t> m_pids;
    bool m_stopping = false;
};

Running& running()
{
    static auto* shared = new Running;
    return *shared;
}

std::mutex& turnOf(Lane lane)
{
    static auto* onScreen = new std::mutex;
    static auto* background = new std::mutex;
    return lane == Lane::onScreen ? *onScreen : *background;
}

const char* fitName(PictureFit::Kind kind)
{
    switch (kind) {
    case PictureFit::Kind::headers:
        return "headers";
    case PictureFit::Kind::within:
        return "within";
    case PictureFit::Kind::filling:
        return "filling";
    }
    return "headers";
}

std::vector<std::string> argumentsFor(const Request& request)
{
    std::vector<std::string> arguments{programName, "-p", std::to_string(::getpid()), "-f",
                                       fitName(request.fit.kind())};
    if (request.fit.kind() != PictureFit::Kind::headers)
        arguments.insert(arguments.end(),
                         {"-s", fmt::format("{}x{}", request.fit.size().width(), request.fit.size().height())});
    if (!request.format.isEmpty())
        arguments.insert(arguments.end(), {"-t", request.format.toStdString()});
    if (request.lane == Lane::background)
        arguments.emplace_back("-b");
    return arguments;
}

// The picture on its standard input, the answer's pipe on its output, no
// other descriptor of ours, and the default handling of every signal: the
// application blocks the ones it waits for, and the kernel's limits end the
// helper with signals.
bool prepare(SpawnSettings& settings, int picture, int answer)
{
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    return posix_spawn_file_actions_adddup2(&settings.files, picture, STDIN_FILENO) == 0 &&
           posix_spawn_file_actions_adddup2(&settings.files, answer, STDOUT_FILENO) == 0 &&
           posix_spawn_file_actions_addopen(&settings.files, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_addclosefrom_np(&settings.files, STDERR_FILENO + 1) == 0 &&
           posix_spawnattr_setflags(&settings.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
           posix_spawnattr_setsigmask(&settings.attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&settings.attributes, &all) == 0;
}

struct Helper {
    pid_t pid = 0;
    UniqueFd answer;
};

std::optional<Helper> start(const Request& request, int picture)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return std::nullopt;
    UniqueFd reading(pipe[0]);
    UniqueFd writing(pipe[1]);
    SpawnSettings settings;
    if (!prepare(settings, picture, writing.get()))
        return std::nullopt;
    std::vector<std::string> arguments = argumentsFor(request);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, program().c_str(), &settings.files, &settings.attributes, argv.data(), environ) != 0)
        return std::nullopt;
    return Helper{pid, std::move(reading)};
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

PictureAnswer quitting()
{
    return PictureAnswer::refused(QStringLiteral("was not decoded: the application is quitting"));
}

// A helper that gave no whole answer: the kernel ended it at its processor
// limit, this side gave up waiting, or it failed.
PictureAnswer failure(const Request& request, int status, bool givenUp)
{
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        const bool headers = request.fit.kind() == PictureFit::Kind::headers;
        return PictureAnswer::refused(
            QString::fromStdString(fmt::format("would need more than {} s of processor time to {}",
                                               headers ? PictureLimits::maxHeaderSeconds
                                                       : PictureLimits::maxDecodeSeconds,
                                               headers ? "read its headers" : "decode")),
            true);
    }
    if (givenUp)
        return PictureAnswer::refused(QString::fromStdString(fmt::format(
                                          "was not decoded within {} s", answerDeadline.count())),
                                      true);
    if (WIFSIGNALED(status))
        return PictureAnswer::refused(
            QStringLiteral("could not be decoded (its decoder ended with signal %1)").arg(WTERMSIG(status)));
    return PictureAnswer::refused(QStringLiteral("could not be decoded (the picture helper %1 failed)")
                                      .arg(QString::fromStdString(program())));
}

PictureAnswer run(const Request& request, int picture)
{
    std::optional<Helper> helper = start(request, picture);
    if (!helper)
        return PictureAnswer::refused(QStringLiteral("could not be decoded (the picture helper %1 did not start)")
                                          .arg(QString::fromStdString(program())));
    if (!running().add(helper->pid)) {
        (void)waitFor(helper->pid);
        return quitting();
    }
    const auto deadline = std::chrono::steady_clock::now() + answerDeadline;
    std::optional<PictureAnswer> answer = readAnswer(helper->answer.get(), request.fit.largest(), deadline);
    // Whatever is left of a helper without a whole answer is of no use.
    if (!answer)
        ::kill(helper->pid, SIGKILL);
    const int status = waitFor(helper->pid);
    running().remove(helper->pid);
    if (running().stopping())
        return quitting();
    if (answer && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::move(*answer);
    return failure(request, status, std::chrono::steady_clock::now() >= deadline);
}

PictureAnswer refusalToOpen(const std::system_error& error)
{
    if (error.code().value() == ENOENT)
        return PictureAnswer::refused(QStringLiteral("is missing"));
    if (error.code().value() == EINVAL)
        return PictureAnswer::refused(QStringLiteral("is not a regular file"));
    return PictureAnswer::refused(QStringLiteral("cannot be opened (%1)").arg(QString::fromStdString(error.what())));
}

std::string besideInstalledApplication()
{
    const std::string self = readLink("/proc/self/exe").value_or("");
    return parentFolder(self) + "/../libexec/quorvalent/" + programName;
}

} // namespace

PictureAnswer decode(const Request& request)
{
    if (!request.fit.valid())
        return PictureAnswer::refused(QStringLiteral("was asked for at no size"));
    RegularFile file;
    try {
        // Never opened for reading unless it is a regular file: a pipe would
        // hold the reader for good.
        file = openRegularFile(request.path.toStdString(), O_RDONLY | O_CLOEXEC);
    } catch (const std::system_error& error) {
        return refusalToOpen(error);
    }
    const Identity identity = identityOf(file.fd.get());
    if (std::optional<PictureAnswer> known = refusals().find(identity))
        return std::move(*known);
    const std::scoped_lock turn(turnOf(request.lane));
    // Asked again once its turn has come: the decode before it in the lane
    // may have been of this very file.
    if (std::optional<PictureAnswer> known = refusals().find(identity))
        return std::move(*known);
    PictureAnswer answer = run(request, file.fd.get());
    if (answer.beyondLimits)
        refusals().remember(identity, answer);
    return answer;
}

void stopAll()
{
    running().stopAll();
}

const std::string& program()
{
    static const auto* found = new std::string([] {
        const std::string installed = besideInstalledApplication();
        return ::access(installed.c_str(), X_OK) == 0 ? installed : std::string(QV_BUILD_PICTURE_HELPER);
    }());
    return *found;
}

} // namespace qv::PictureHelper
