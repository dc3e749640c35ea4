#include "core/feed/AgentFeed.h"

#include "core/store/AtomicWrite.h"
#include "core/store/ControlFile.h"
#include "core/store/StateFolder.h"

namespace qv {

namespace {

std::vector<std::string> sorted(const std::set<std::string>& ids)
{
    return {ids.begin(), ids.end()}; // a std::set is already in ascending order
}

} // namespace

void AgentFeed::publish()
{
    if (!m_publishesControl)
        return;
    ControlFile file;
    file.focus = m_focusedID;
    file.paused = sorted(m_pausedIDs);
    file.updatedAt = now();
    file.raiseForPassword = m_raiseForPassword;
    if (!m_askingIDs.empty())
        file.asking = m_askingIDs;
    if (m_aliveIDs)
        file.alive = sorted(*m_aliveIDs);
    if (!m_runningIDs.empty())
        file.running = sorted(m_runningIDs);
    // A failure is left for the next publication, at the latest five seconds on;
    // so is a file lost to a crash, which is why it is not flushed to disk: a
    // flush every five seconds would keep the disk awake for nothing.
    try {
        const std::string bytes = encodeControlFile(file);
        Background::makeDir(home());
        writeFileAtomically(Background::file(home(), "control.json"), bytes, {.sync = false});
    } catch (const std::exception&) {
    }
}

void AgentFeed::readControl()
{
    if (m_publishesControl)
        return;
    const std::string path = Background::file(home(), "control.json");
    const auto stamp = fileStamp(path);
    if (!stamp) {
        stopFollowing();
        return;
    }
    std::optional<ControlFile> file;
    try {
        file = decodeControlFile(readWholeFile(path));
    } catch (const std::exception&) {
    }
    const double at = now();
    if (!file || !file->isFresh(at)) {
        stopFollowing();
        return;
    }
    followControl(*file, *stamp, at);
}

void AgentFeed::followControl(const ControlFile& file, const FileStamp& stamp, double at)
{
    m_controlFollow = true;
    assign(m_pausedIDs, std::set<std::string>(file.paused.begin(), file.paused.end()), FeedField::pausedIDs);
    assign(m_askingIDs, file.asking.value_or(std::map<std::string, std::string>{}), FeedField::askingIDs);
    std::optional<std::set<std::string>> alive;
    if (file.alive)
        alive.emplace(file.alive->begin(), file.alive->end());
    assign(m_aliveIDs, std::move(alive), FeedField::aliveIDs);
    std::set<std::string> running;
    if (file.running)
        running.insert(file.running->begin(), file.running->end());
    assign(m_runningIDs, std::move(running), FeedField::runningIDs);
    assign(m_raiseForPassword, file.raiseForPassword.value_or(false), FeedField::raiseForPassword);
    // The publisher's focus is adopted once per version of the file, so the
    // user can still step through sessions between versions.
    if (file.focus && stamp != m_lastControlStamp) {
        m_lastControlStamp = stamp;
        assign(m_focusedID, file.focus, FeedField::focusedID);
        assign(m_lastRotate, at, FeedField::lastRotate);
    }
}

void AgentFeed::stopFollowing()
{
    m_controlFollow = false;
    assign(m_askingIDs, {}, FeedField::askingIDs);
    assign(m_aliveIDs, {}, FeedField::aliveIDs);
    assign(m_runningIDs, {}, FeedField::runningIDs);
}

} // namespace qv
