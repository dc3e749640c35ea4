#include "scene/qt/pictures/PictureHelperPool.h"

#include "core/sys/ALog.h"
#include "core/sys/Files.h"
#include "scene/picture/PictureLimits.h"
#include "scene/qt/pictures/HelperProcess.h"

#include <fmt/format.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace qv {

namespace {

using PictureHelper::Lane;
using PictureHelper::Request;
using Steady = std::chrono::steady_clock;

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
    std::vector<std::string> arguments{PictureHelperPool::programName, "-p", std::to_string(::getpid()), "-f",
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

PictureAnswer refusalToOpen(const std::system_error& error)
{
    if (error.code().value() == ENOENT)
        return PictureAnswer::refused(QStringLiteral("is missing"));
    if (error.code().value() == EINVAL)
        return PictureAnswer::refused(QStringLiteral("is not a regular file"));
    return PictureAnswer::refused(QStringLiteral("cannot be opened (%1)").arg(QString::fromStdString(error.what())));
}

// Why the helper could not be started, after its name.
std::string startCause(const std::system_error& error)
{
    if (error.code().value() == ENOENT)
        return "is missing";
    return fmt::format("cannot be started: {}", error.what());
}

// Why a helper gave no picture, after its name.
std::string endCause(int status, bool answered, bool endedHere)
{
    if (endedHere)
        return answered ? "did not end after answering" : "gave no answer that could be read";
    if (WIFSIGNALED(status))
        return fmt::format("ended with signal {} ({})", WTERMSIG(status), ::sigdescr_np(WTERMSIG(status)));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return fmt::format("failed with exit status {}", WEXITSTATUS(status));
    return "gave no answer that could be read";
}

PictureAnswer overProcessorTime(const Request& request)
{
    const bool headers = request.fit.kind() == PictureFit::Kind::headers;
    return PictureAnswer::refused(
        QString::fromStdString(fmt::format("would need more than {} s of processor time to {}",
                                           headers ? PictureLimits::maxHeaderSeconds : PictureLimits::maxDecodeSeconds,
                                           headers ? "read its headers" : "decode")),
        true);
}

// A refusal that tells nothing of the picture: whatever keeps the results of
// decodes (a cut-out's record) must not keep this one.
PictureAnswer verdictless(PictureAnswer answer)
{
    answer.mayDecodeLater = true;
    return answer;
}

std::string secondsText(std::chrono::milliseconds time)
{
    return fmt::format("{:g}", std::chrono::duration<double>(time).count());
}

struct Started {
    HelperProcess helper;
    UniqueFd answer;
};

Started start(const std::string& program, const Request& request, int picture)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "has no pipe to answer through");
    UniqueFd reading(pipe[0]);
    // Closed here once the helper has its copy, so that its end is the pipe's.
    const UniqueFd writing(pipe[1]);
    return {HelperProcess::start(program, argumentsFor(request), picture, writing.get()), std::move(reading)};
}

} // namespace

PictureHelperPool::Running::Entry::Entry(Running& running, const HelperProcess& helper)
    : m_running(running), m_helper(helper), m_added(running.add(helper))
{
}

PictureHelperPool::Running::Entry::~Entry()
{
    if (m_added)
        m_running.remove(m_helper);
}

bool PictureHelperPool::Running::add(const HelperProcess& helper)
{
    const std::scoped_lock hold(m_mutex);
    if (m_stopping)
        return false;
    m_handles.insert(helper.handle());
    return true;
}

void PictureHelperPool::Running::remove(const HelperProcess& helper)
{
    const std::scoped_lock hold(m_mutex);
    m_handles.erase(helper.handle());
}

bool PictureHelperPool::Running::stopping()
{
    const std::scoped_lock hold(m_mutex);
    return m_stopping;
}

void PictureHelperPool::Running::stopAll()
{
    const std::scoped_lock hold(m_mutex);
    m_stopping = true;
    // Each handle stays open until it is removed here: none can name another
    // file or process meanwhile.
    for (const int handle : m_handles)
        (void)signalProcess(handle, SIGKILL);
}

PictureHelperPool::PictureHelperPool(Settings settings)
    : m_settings(std::move(settings)), m_faults(m_settings.program)
{
}

PictureAnswer PictureHelperPool::decode(const Request& request)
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
    const FileIdentity identity = FileIdentity::of(file.fd.get());
    if (std::optional<PictureAnswer> known = m_refusals.find(identity, m_settings.clock()))
        return std::move(*known);
    const std::scoped_lock turn(turnOf(request.lane));
    // Asked again once its turn has come: the decode before it in the lane
    // may have been of this very file.
    if (std::optional<PictureAnswer> known = m_refusals.find(identity, m_settings.clock()))
        return std::move(*known);
    Decoded decoded = run(request, file.fd.get());
    remember(identity, decoded, request.path);
    return std::move(decoded.answer);
}

void PictureHelperPool::stopAll()
{
    m_running.stopAll();
}

std::mutex& PictureHelperPool::turnOf(Lane lane)
{
    return lane == Lane::onScreen ? m_onScreen : m_background;
}

PictureHelperPool::Decoded PictureHelperPool::run(const Request& request, int picture)
{
    if (m_running.stopping())
        return quitting();
    std::optional<Started> started;
    try {
        started.emplace(start(m_settings.program, request, picture));
    } catch (const std::system_error& error) {
        return fault(startCause(error), request);
    }
    HelperProcess& helper = started->helper;
    const Running::Entry entry(m_running, helper);
    if (!entry.added())
        return quitting();
    const auto deadline = Steady::now() + m_settings.answerDeadline;
    std::optional<PictureAnswer> answer = readAnswer(started->answer.get(), request.fit.largest(), deadline);
    const bool givenUp = !answer && Steady::now() >= deadline;
    // With nothing more to give, a helper has nothing left to do but end.
    const bool endedHere = givenUp || !helper.endsBy(Steady::now() + m_settings.exitGrace);
    if (endedHere)
        helper.kill();
    const int status = helper.reap();
    if (m_running.stopping())
        return quitting();
    return judge(request, std::move(answer), status, givenUp, endedHere);
}

PictureHelperPool::Decoded PictureHelperPool::judge(const Request& request, std::optional<PictureAnswer> answer,
                                                    int status, bool givenUp, bool endedHere)
{
    if (answer && !endedHere && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        const Outcome outcome = answer->beyondLimits ? Outcome::costly : Outcome::answered;
        return {std::move(*answer), outcome};
    }
    if (!endedHere && WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        return {overProcessorTime(request), Outcome::costly};
    if (givenUp)
        return {verdictless(PictureAnswer::refused(
                    QString::fromStdString("was not decoded within " + secondsText(m_settings.answerDeadline) + " s"),
                    true)),
                Outcome::givenUp};
    return fault(endCause(status, answer.has_value(), endedHere), request);
}

PictureHelperPool::Decoded PictureHelperPool::quitting()
{
    return {verdictless(PictureAnswer::refused(QStringLiteral("was not decoded: the application is quitting"))),
            Outcome::quitting};
}

PictureHelperPool::Decoded PictureHelperPool::fault(const std::string& cause, const Request& request)
{
    m_faults.tell(cause, request.path.toStdString());
    return {verdictless(PictureAnswer::refused(QString::fromStdString(
                fmt::format("could not be decoded (the picture helper {} {})", m_settings.program, cause)))),
            Outcome::failed};
}

void PictureHelperPool::remember(const FileIdentity& file, const Decoded& decoded, const QString& path)
{
    switch (decoded.outcome) {
    case Outcome::answered:
        m_refusals.forget(file);
        break;
    case Outcome::costly:
        m_refusals.rememberCostly(file, decoded.answer);
        break;
    case Outcome::givenUp: {
        const std::chrono::seconds wait = m_refusals.rememberGivenUp(file, decoded.answer, m_settings.clock());
        ALog::app.error("Pictures: {} {}; it is tried again when next asked for, {} s from now at the earliest",
                        path.toStdString(), decoded.answer.refusal.toStdString(), wait.count());
        break;
    }
    case Outcome::failed:
    case Outcome::quitting:
        break;
    }
}

} // namespace qv
