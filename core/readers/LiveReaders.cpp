#include "core/readers/LiveReaders.h"

#include "core/readers/OpenCodeReader.h"

namespace qv {

std::vector<std::unique_ptr<AgentReader>> liveReaders(const std::string& home, const Clock& clock)
{
    (void)home;
    (void)clock;
    std::vector<std::unique_ptr<AgentReader>> readers;
    readers.push_back(std::make_unique<OpenCodeReader>(OpenCodeReader::defaultPath(home), clock));
    return readers;
}

} // namespace qv
