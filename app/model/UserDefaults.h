#pragma once

#include "core/store/SharedFile.h"
#include "core/sys/ALog.h"
#include "core/sys/Clock.h"
#include "core/sys/Scheduler.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace qv {

// $XDG_CONFIG_HOME, or ~/.config when the variable is unset or not absolute.
[[nodiscard]] std::string configFolder(const std::string& home);

// The application's own settings: one JSON object in
// $XDG_CONFIG_HOME/quorvalent/settings.json. A value of another type than the
// reader expects reads as absent, so the caller's default applies; it stays in
// the file all the same, as does every key the application does not know.
//
// People edit this file by hand, also while the application runs. Every write
// reads the file anew and changes only the members the application set since
// its last write, leaving every other byte as it stands, so an edit made
// meanwhile stays; a file that another program saves while it is written is
// read and merged again. The file is written through a link to its target,
// keeping its mode.
//
// Nothing but a regular file is ever written or moved, and not one its owner
// made read-only: the settings then stay in memory, and the log says once why
// they are not saved. A file that cannot be read or parsed may be one that
// another program is still writing in place: it is judged only once it has
// stood unchanged for a while and nobody has it open for writing, and the
// save is tried again meanwhile. Then it is never written over: what could be
// read of it (the members before the mistake) is used, and the write moves it
// aside (the link itself, when it is one) under a name of its own beside it,
// before writing the settings anew.
class UserDefaults {
public:
    // Without a scheduler, a save that has to wait is tried again at the next set().
    UserDefaults(std::string path, const Clock& clock, Scheduler* scheduler = nullptr);

    // $XDG_CONFIG_HOME/quorvalent/settings.json, or ~/.config/... when the
    // variable is unset or not absolute.
    [[nodiscard]] static std::string standardPath(const std::string& home);

    [[nodiscard]] std::optional<bool> boolValue(const std::string& key) const;
    [[nodiscard]] std::optional<std::string> stringValue(const std::string& key) const;
    [[nodiscard]] std::optional<double> numberValue(const std::string& key) const;
    [[nodiscard]] const nlohmann::json* value(const std::string& key) const;

    // Stores the value and writes the file; the values then are the file's.
    // A failed write is logged and the value is kept in memory, so the next
    // write carries it; one that has to wait for the file is tried again.
    void set(const std::string& key, nlohmann::json value);

    // Whether the file could not be read whole, at start or at a write: a key
    // missing now may have been set by the user after the point where reading
    // stopped, so its default is no safe guess of what they chose.
    [[nodiscard]] bool readPartly() const { return m_readPartly; }

    [[nodiscard]] const std::string& path() const { return m_path; }

    // Why the settings file at `path` is left as it is rather than saved:
    // it is, or leads to, no regular file, or its owner made it read-only
    // ("it leads to /x, which is a FIFO, not a file"). Nothing when it may be
    // saved, or there is no file. Throws std::system_error for a link that
    // goes round in a circle.
    [[nodiscard]] static std::optional<std::string> whyLeftAlone(const std::string& path);

private:
    // The file as it is now, and what could be read of it.
    struct Current {
        FileVersion version;
        nlohmann::json members = nlohmann::json::object();
        // Why it could not be read whole, when it could not.
        std::optional<std::string> error;
    };
    enum class Step { saved, changed, waiting, refused };
    // A version of the file that could not be read, and since when it has
    // stood unchanged.
    struct Unsettled {
        FileStamp stamp;
        double since = 0;
    };

    // The file as it is now, and what could be read of it: the members
    // before a mistake, and the mistake.
    [[nodiscard]] static Current read(const std::string& path);
    // Why what the path leads to is no settings file: a folder, a FIFO or a
    // device, whose opening can block for good or do what the device does.
    [[nodiscard]] static std::optional<std::string> notAFile(const std::string& path);
    // "it is <why>" of the file itself, "it leads to <target>, which is <why>"
    // of a link.
    [[nodiscard]] static std::string asFound(const std::string& path, const std::string& target,
                                             const std::string& why);
    void load();
    void save();
    [[nodiscard]] Step saveOnce();
    [[nodiscard]] Step writeOver(const std::string& target, Current now);
    [[nodiscard]] Step replaceUnreadable(const std::string& target, Current now);
    [[nodiscard]] bool settled(const std::string& target, const FileStamp& stamp);
    [[nodiscard]] nlohmann::json changes() const;
    void saved(nlohmann::json members);
    void retryLater();
    // Logs a cause of settings left unsaved once until the next save.
    void tellOnce(const std::string& cause, ALog::Level level, const std::string& message);

    std::string m_path;
    const Clock& m_clock;
    Scheduler* m_scheduler;
    nlohmann::json m_values = nlohmann::json::object();
    // Set since the last write.
    std::set<std::string> m_unsaved;
    bool m_readPartly = false;
    std::optional<Unsettled> m_unsettled;
    std::set<std::string> m_told;
    std::unique_ptr<Timer> m_retry;
};

} // namespace qv
