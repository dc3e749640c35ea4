#include "core/store/SharedFile.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace qv {

namespace {

// While it is held nobody can open the file for writing or truncate it: such
// an open waits until the lease is given up. It cannot be taken while anyone
// has the file open for writing, an editor halfway through a save in place
// among them. Only the file's owner can take one, and not on every file system.
class ReadLease {
public:
    enum class State { held, writerOpen, unavailable };

    explicit ReadLease(const std::string& path);
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;
    ~ReadLease();

    [[nodiscard]] State state() const { return m_state; }
    // Whether someone waits to open the file for writing. Once the lease is
    // given up they write to the file they opened, wherever it then lies.
    [[nodiscard]] bool writerWaiting() const
    {
        return m_state == State::held && ::fcntl(m_fd.get(), F_GETLEASE) != F_RDLCK;
    }

private:
    UniqueFd m_fd;
    State m_state = State::unavailable;
};

ReadLease::ReadLease(const std::string& path)
{
    try {
        m_fd = openRegularFile(path).fd;
    } catch (const std::system_error&) {
        return; // the last read tells what became of the file
    }
    // A writer kept waiting signals the holder: SIGIO unless told otherwise,
    // which would end the application. SIGURG is ignored unless asked for, and
    // once the lease is held no process is named to receive it at all.
    if (::fcntl(m_fd.get(), F_SETSIG, SIGURG) != 0)
        return;
    if (::fcntl(m_fd.get(), F_SETLEASE, F_RDLCK) != 0) {
        if (errno == EAGAIN)
            m_state = State::writerOpen;
        return;
    }
    m_state = State::held;
    (void)::fcntl(m_fd.get(), F_SETOWN, 0);
}

ReadLease::~ReadLease()
{
    if (m_state == State::held)
        (void)::fcntl(m_fd.get(), F_SETLEASE, F_UNLCK);
}

// Whether what the swap took out of the file's place is the version read: the
// same file, untouched since. Without the lease a write in place could have
// kept its size within one tick of the clock, so the bytes are compared too.
bool tookOut(const PreparedFile& fresh, const FileVersion& base, bool leased)
{
    const auto stamp = fileStamp(fresh.path());
    if (!stamp || stamp != base.stamp)
        return false;
    try {
        return leased || readWholeFile(fresh.path()) == base.bytes;
    } catch (const std::system_error&) {
        return false;
    }
}

// Puts back what the swap took out. A save that replaced ours in the meantime
// is newer still, and takes the place instead.
void putBack(PreparedFile& fresh, uint64_t ours)
{
    try {
        if (!fresh.swap()) {
            fresh.replace();
            return;
        }
        const auto back = fileStamp(fresh.path());
        if (back && back->inode != ours)
            (void)fresh.swap();
    } catch (...) {
        // Someone's save lies under the hidden name: it must outlive us.
        fresh.keep();
        throw;
    }
}

// Whether the file is still the version read; one that could not be read is
// told by its stamp.
bool isStill(const std::string& path, const FileVersion& base)
{
    if (!base.bytes)
        return base.stamp && fileStamp(path) == base.stamp;
    try {
        return readVersion(path) == base;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

FileKeeping keepingOf(const std::string& path)
{
    FileKeeping keeping;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        keeping.options.mode = info.st_mode & 07777;
        keeping.owner = FileOwner{info.st_uid, info.st_gid};
    }
    return keeping;
}

FileVersion readVersion(const std::string& path)
{
    RegularFile file;
    try {
        file = openRegularFile(path);
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::no_such_file_or_directory)
            return {};
        throw;
    }
    std::string bytes = readWholeFile(file, path);
    return FileVersion{std::move(bytes), fileStamp(file.fd.get(), path)};
}

bool replaceVersion(const std::string& path, const FileVersion& base, std::string_view bytes,
                    AtomicWriteOptions options, std::optional<FileOwner> owner)
{
    PreparedFile fresh(path, bytes, options, owner);
    if (!base.bytes)
        return fresh.placeIfAbsent();
    const auto ours = fileStamp(fresh.path());
    if (!ours)
        throwSystemError(ENOENT, "cannot find the new version of", path);
    const ReadLease lease(path);
    if (lease.state() == ReadLease::State::writerOpen)
        return false;
    if (readVersion(path) != base)
        return false;
    if (!fresh.swap()) {
        if (lease.writerWaiting())
            return false;
        fresh.replace();
        return true;
    }
    if (tookOut(fresh, base, lease.state() == ReadLease::State::held) && !lease.writerWaiting())
        return true;
    putBack(fresh, ours->inode);
    return false;
}

bool beingWritten(const std::string& path)
{
    return ReadLease(path).state() == ReadLease::State::writerOpen;
}

AsideOutcome moveVersionAside(const std::string& path, const FileVersion& base, const std::string& aside)
{
    const ReadLease lease(path);
    if (lease.state() == ReadLease::State::writerOpen || !isStill(path, base))
        return AsideOutcome::changed;
    if (!renameWithoutReplacing(path, aside))
        return AsideOutcome::nameTaken;
    if (!lease.writerWaiting())
        return AsideOutcome::moved;
    // Put back before the lease is given up, so that the waiting save opens
    // the file at its place. Should a new file stand there already, both stay.
    try {
        return renameWithoutReplacing(aside, path) ? AsideOutcome::changed : AsideOutcome::moved;
    } catch (const std::system_error&) {
        return AsideOutcome::moved;
    }
}

} // namespace qv
