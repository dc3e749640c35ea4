#pragma once

#include "app/agents/ProcTable.h"

#include <cstdint>
#include <map>
#include <vector>

namespace qv {

// What the user last asked of each agent root: paused or resumed. A pause or
// a resume reaches the root's tree down to the next agent that was asked
// about on its own, so that agents started under one another each end as
// they were last asked: pausing an agent and then resuming another one below
// it leaves the first paused and the second running, whichever order the
// pauses came in.
class PauseRequests {
public:
    void pause(ProcessKey root) { m_asked[root] = true; }
    // A resume is kept only below a paused root, where it keeps its tree
    // running; elsewhere it is what nothing being asked means.
    void resume(ProcessKey root, const ProcTable& table);
    void forget(ProcessKey root);
    // Drops what was asked of processes that have gone, and resumes that no
    // paused root holds any more.
    void prune(const ProcTable& table);

    [[nodiscard]] bool isPaused(ProcessKey root) const;
    [[nodiscard]] std::vector<ProcessKey> pausedRoots() const;

    // The processes a pause or a resume of the root reaches, breadth first,
    // the root first: its tree without the trees of other roots asked about,
    // and without Codex's app server, which serves other sessions too.
    [[nodiscard]] std::vector<int32_t> reach(int32_t root, const ProcTable& table) const;

private:
    [[nodiscard]] bool hasPausedAncestor(ProcessKey root, const ProcTable& table) const;

    std::map<ProcessKey, bool> m_asked;
};

} // namespace qv
