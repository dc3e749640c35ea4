#include "core/readers/LiveReaders.h"

namespace qv {

std::vector<std::unique_ptr<AgentReader>> liveReaders(const std::string& home, const Clock& clock)
{
    (void)home;
    (void)clock;
    std::vector<std::unique_ptr<AgentReader>> readers;
    return readers;
}

} // namespace qv
