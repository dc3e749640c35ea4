/*
 * Reads and stores whole documents while keeping standard exceptions from the caller: a failed
 * read becomes nothing, a failed store a log entry.
 */
#include "core/store/Document.h"

#include "core/store/AtomicWrite.h"
#include "core/store/StateFolder.h"
#include "core/sys/Files.h"

namespace qv {

std::optional<std::string> readIfPossible(const std::string& path)
{
    try {
        return readWholeFile(path);
    } catch (const std::exception&) {
        // The cause is dropped, so a missing file and an unreadable one look alike to the caller.
        return std::nullopt;
    }
}

void storeDocument(const std::string& home, const std::string& folder, const std::string& path,
                   const std::function<std::string()>& encode, const ALog::Logger& log, std::string_view what)
{
    try {
        Background::makeDir(home);
        makeFolders(folder, 0700);
    } catch (const std::exception& error) {
        // The write below fails too, and says why.
        log.debug("Couldn't create {}: {}", folder, error.what());
    }
    try {
        // The text is complete before writing starts, so a failing encode is logged and leaves the
        // old file untouched.
        writeFileAtomically(path, encode());
    } catch (const std::exception& error) {
        log.error("Couldn't save {}: {}", what, error.what());
    }
}

} // namespace qv
