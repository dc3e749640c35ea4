// Saving the settings file: people and other programs write it too, in place
// or by renaming a new file over it, and it may be a link to anything.
#include "app/model/UserDefaults.h"

#include "core/model/ObjectEdit.h"
#include "core/store/SetAside.h"
#include "core/store/SharedFile.h"
#include "core/sys/ALog.h"
#include "core/sys/Files.h"

#include <fmt/format.h>

#include <sys/stat.h>

namespace qv {

namespace {

// Each attempt that finds the file saved meanwhile by someone else reads it again.
constexpr int saveAttempts = 3;
// How long a file that cannot be read must stand unchanged before it counts
// as broken rather than halfway through another program's save in place.
constexpr double settleSeconds = 10;
// How often a save that waits for the file is tried again.
constexpr double retrySeconds = 1;

struct StandingAside {
    AsideOutcome outcome = AsideOutcome::nameTaken;
    std::string name;
};

// Renames the file (a link itself, never what it leads to) to the first free
// aside name beside it, while it is still the version read.
StandingAside moveAside(const std::string& path, const FileVersion& version, double now)
{
    StandingAside aside;
    const auto taken = [&](const std::string& name) {
        aside.outcome = moveVersionAside(path, version, name);
        return aside.outcome != AsideOutcome::nameTaken;
    };
    aside.name = firstFreeAsideName(path, now, taken).value_or("");
    return aside;
}

std::string encode(const nlohmann::json& members)
{
    return members.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace

void UserDefaults::save()
{
    try {
        makeFolders(parentFolder(m_path));
        for (int attempt = 0; attempt < saveAttempts; ++attempt) {
            switch (saveOnce()) {
            case Step::saved:
            case Step::refused:
                m_retry.reset();
                return;
            case Step::waiting:
                retryLater();
                return;
            case Step::changed:
                break;
            }
        }
        tellOnce("busy", ALog::Level::error,
                 fmt::format("Settings {} kept changing while they were saved; they are saved again in a moment",
                             m_path));
        retryLater();
    } catch (const std::exception& error) {
        tellOnce(error.what(), ALog::Level::error, fmt::format("Settings: {}", error.what()));
    }
}

// Written, moved or replaced only when what the path leads to is a regular
// file its owner may write.
std::optional<std::string> UserDefaults::whyLeftAlone(const std::string& path)
{
    const std::string target = linkTarget(path);
    if (const auto why = notAFile(target))
        return asFound(path, target, *why);
    if (pathExists(target) && (keepingOf(target).options.mode & S_IWUSR) == 0)
        return asFound(path, target, "read-only");
    return std::nullopt;
}

UserDefaults::Step UserDefaults::saveOnce()
{
    if (const auto why = whyLeftAlone(m_path)) {
        const std::string message = fmt::format(
            "Settings {} not saved: {}, so it stays as it is; the settings are kept while the application runs", m_path,
            *why);
        tellOnce(message, ALog::Level::error, message);
        return Step::refused;
    }
    const std::string target = linkTarget(m_path);
    Current now = read(target);
    if (now.error)
        return replaceUnreadable(target, std::move(now));
    return writeOver(target, std::move(now));
}

nlohmann::json UserDefaults::changes() const
{
    nlohmann::json members = nlohmann::json::object();
    for (const std::string& key : m_unsaved)
        members[key] = m_values.at(key);
    return members;
}

UserDefaults::Step UserDefaults::writeOver(const std::string& target, Current now)
{
    const nlohmann::json ours = changes();
    const std::string bytes = now.version.bytes ? json::withMembersSet(*now.version.bytes, ours) : encode(ours);
    if (!replaceVersion(target, now.version, bytes, keepingOf(target).options))
        return Step::changed;
    now.members.update(ours);
    saved(std::move(now.members));
    return Step::saved;
}

// A file that cannot be read whole is moved out of the way once it is judged
// broken, so that writing loses none of what the user typed after their
// mistake.
UserDefaults::Step UserDefaults::replaceUnreadable(const std::string& target, Current now)
{
    if (!now.version.stamp)
        return Step::changed; // gone since it was read
    if (!settled(target, *now.version.stamp)) {
        tellOnce("unsettled", ALog::Level::info,
                 fmt::format("Settings {} not saved yet: {}, but it changed in the last {} s or is open for writing, "
                             "so another program may be saving it; they are saved again in a moment",
                             m_path, *now.error, settleSeconds));
        return Step::waiting;
    }
    m_readPartly = true;
    // A file written anew after a link was moved aside is a new file of ours.
    const AtomicWriteOptions options = target == m_path ? keepingOf(target).options : AtomicWriteOptions{};
    const StandingAside aside = moveAside(m_path, now.version, m_clock.now());
    if (aside.outcome == AsideOutcome::changed)
        return Step::changed;
    if (aside.outcome == AsideOutcome::nameTaken) {
        tellOnce("no aside name", ALog::Level::error,
                 fmt::format("Settings: no free name beside {}; the file that couldn't be read stays as it is and "
                             "the settings are not saved",
                             m_path));
        return Step::refused;
    }
    if (target == m_path)
        ALog::app.error("Settings {} couldn't be read, so it was kept as {} before the settings were written anew",
                        m_path, aside.name);
    else
        ALog::app.error("Settings {} couldn't be read, so the link was kept as {}, leading to {} as before, and the "
                        "settings were written anew",
                        m_path, aside.name, target);
    now.members.update(changes());
    if (!replaceVersion(m_path, FileVersion{}, encode(now.members), options))
        return Step::changed;
    saved(std::move(now.members));
    return Step::saved;
}

// Whether a file that cannot be read has stood unchanged long enough, with
// nobody writing it, to count as broken. Its own time tells at once for a
// file last changed a while ago; for one changed lately, or stamped in the
// future, the time it has stood unchanged since the application first saw it.
bool UserDefaults::settled(const std::string& target, const FileStamp& stamp)
{
    if (beingWritten(target)) {
        m_unsettled.reset();
        return false;
    }
    const double now = m_clock.now();
    if (now - stamp.modifiedSeconds() >= settleSeconds)
        return true;
    if (!m_unsettled || m_unsettled->stamp != stamp) {
        m_unsettled = Unsettled{stamp, now};
        return false;
    }
    return now - m_unsettled->since >= settleSeconds;
}

void UserDefaults::saved(nlohmann::json members)
{
    m_values = std::move(members);
    m_unsaved.clear();
    m_unsettled.reset();
    m_told.clear();
}

void UserDefaults::retryLater()
{
    if (m_scheduler && !m_retry)
        m_retry = m_scheduler->repeat(retrySeconds, [this] { save(); });
}

void UserDefaults::tellOnce(const std::string& cause, ALog::Level level, const std::string& message)
{
    if (!m_told.insert(cause).second)
        return;
    if (level == ALog::Level::info)
        ALog::app.info(message);
    else
        ALog::app.error(message);
}

} // namespace qv
