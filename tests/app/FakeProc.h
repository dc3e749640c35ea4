#pragma once

#include "app/agents/ProcFs.h"
#include "app/agents/ProcessSignals.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::test {

struct FakeProcess {
    int32_t pid = 0;
    int32_t ppid = 1;
    std::vector<std::string> args;
    std::string cwd; // no cwd link when empty
    char state = 'S';
    uint64_t startTime = 1000;
    uint32_t uid = ownUid();
    std::string name = "agent"; // the program name in the stat line
    // Where the stack of its program begins, which each program start sets anew.
    uint64_t stack = 140733000000000;

    static uint32_t ownUid();
};

// A /proc tree in a temporary folder: stat, cmdline, status and the cwd link
// of each process, written the way the kernel words them.
class FakeProc {
public:
    // Adds the process, or rewrites it when the id is there already.
    void put(const FakeProcess& process) const;
    void remove(int32_t pid) const;
    void write(int32_t pid, const std::string& name, const std::string& bytes) const;

    [[nodiscard]] ProcFs procFs() const { return ProcFs(m_dir.path()); }
    [[nodiscard]] const std::string& root() const { return m_dir.path(); }

private:
    TempDir m_dir;
};

// What the recording signaller saw and does.
struct SignalRecord {
    struct Sent {
        int32_t pid = 0;
        int signal = 0;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> sent;
    std::vector<int32_t> held;
    std::set<int32_t> gone;              // cannot be held
    std::set<int32_t> diesWhileHeld;     // held, then found dead
    std::function<void(int32_t)> onHold; // runs when a process is held
};

// Holds any process of the fake tree and records the signals instead of
// sending them.
[[nodiscard]] std::unique_ptr<ProcessSignals> recordingSignals(std::shared_ptr<SignalRecord> record);

} // namespace qv::test
