/*
 * Writes process entries as files under a temporary folder, and stands in for signalling with
 * objects that log to a shared record. The two halves are independent: holding a process looks at
 * the record's sets, not at the folder.
 */
#include "tests/app/FakeProc.h"

#include <filesystem>
#include <fmt/format.h>
#include <unistd.h>

namespace qv::test {

uint32_t FakeProcess::ownUid()
{
    return ::getuid();
}

void FakeProc::put(const FakeProcess& p) const
{
    const std::string folder = std::to_string(p.pid);
    // The pid also fills the group and session fields, so each process leads its own. Start time
    // is field 22 and stack field 28, positions a reader counts on. The name goes in unescaped, so
    // spaces in it upset a plain split.
    write(p.pid, "stat",
          fmt::format("{} ({}) {} {} {} {} 0 -1 4194560 100 0 0 0 5 3 0 0 20 0 1 0 {} 1000000 200 18446744073709551615 "
                      "94000000000000 94000000100000 {}\n",
                      p.pid, p.name, p.state, p.ppid, p.pid, p.pid, p.startTime, p.stack));
    std::string area;
    // Every argument ends in a NUL: {"a", "b"} gives four bytes, and no arguments give an empty
    // file.
    for (const std::string& arg : p.args)
        area += arg + '\0';
    write(p.pid, "cmdline", area);
    write(p.pid, "status",
          fmt::format("Name:\t{}\nState:\t{}\nPid:\t{}\nPPid:\t{}\nUid:\t{}\t{}\t{}\t{}\nGid:\t0\t0\t0\t0\n", p.name,
                      p.state, p.pid, p.ppid, p.uid, p.uid, p.uid, p.uid));
    const std::filesystem::path link = m_dir / (folder + "/cwd");
    std::error_code ignored;
    // create_symlink fails on an existing link, so a second put() needs the old one gone. This
    // also drops the link when cwd is now empty; an absent link is no error.
    std::filesystem::remove(link, ignored);
    if (!p.cwd.empty())
        std::filesystem::create_symlink(p.cwd, link);
}

void FakeProc::remove(int32_t pid) const
{
    std::filesystem::remove_all(m_dir / std::to_string(pid));
}

void FakeProc::write(int32_t pid, const std::string& name, const std::string& bytes) const
{
    m_dir.write(std::to_string(pid) + "/" + name, bytes);
}

namespace {

class RecordedProcess final : public HeldProcess {
public:
    RecordedProcess(int32_t pid, std::shared_ptr<SignalRecord> record) : m_pid(pid), m_record(std::move(record)) {}

    // Looked up at each call, so a test can let a process die after it was held.
    bool alive() override { return !m_record->diesWhileHeld.contains(m_pid); }
    bool send(int signal) override
    {
        if (!alive())
            return false;
        m_record->sent.push_back({m_pid, signal});
        return true;
    }

private:
    int32_t m_pid;
    std::shared_ptr<SignalRecord> m_record;
};

class RecordingSignals final : public ProcessSignals {
public:
    explicit RecordingSignals(std::shared_ptr<SignalRecord> record) : m_record(std::move(record)) {}

    std::unique_ptr<HeldProcess> hold(int32_t pid) override
    {
        // A refused process is not entered in held.
        if (m_record->gone.contains(pid))
            return nullptr;
        m_record->held.push_back(pid);
        // Runs before the caller gets the process, so a callback that adds the pid to
        // diesWhileHeld makes it dead at the first check.
        if (m_record->onHold)
            m_record->onHold(pid);
        return std::make_unique<RecordedProcess>(pid, m_record);
    }

private:
    std::shared_ptr<SignalRecord> m_record;
};

} // namespace

// The caller keeps its own pointer to the record to set it up and read it; it must not be null.
std::unique_ptr<ProcessSignals> recordingSignals(std::shared_ptr<SignalRecord> record)
{
    return std::make_unique<RecordingSignals>(std::move(record));
}

} // namespace qv::test
