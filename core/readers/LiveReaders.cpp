#include "core/readers/LiveReaders.h"

#include "core/readers/CodexReader.h"
#include "core/sys/Files.h"

namespace qv {

std::vector<std::unique_ptr<AgentReader>> liveReaders(const std::string& home, const Clock& clock)
{
    std::vector<std::unique_ptr<AgentReader>> readers;
    readers.push_back(std::make_unique<CodexReader>(joinPath(home, ".codex"), clock));
    return readers;
}

} // namespace qv
