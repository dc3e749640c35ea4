#include "core/readers/LiveReaders.h"

#include "core/readers/TranscriptScanner.h"

namespace qv {

std::vector<std::unique_ptr<AgentReader>> liveReaders(const std::string& home, const Clock& clock)
{
    std::vector<std::unique_ptr<AgentReader>> readers;
    readers.push_back(std::make_unique<TranscriptScanner>(TranscriptScanner::projectsFolderIn(home), clock));
    return readers;
}

} // namespace qv
