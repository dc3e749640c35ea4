#include "core/readers/LiveReaders.h"

#include "core/readers/CodexReader.h"
#include "core/readers/OpenCodeReader.h"
#include "core/readers/TranscriptScanner.h"
#include "core/sys/Files.h"

namespace qv {

std::vector<std::unique_ptr<AgentReader>> liveReaders(const std::string& home, const Clock& clock)
{
    std::vector<std::unique_ptr<AgentReader>> readers;
    readers.push_back(std::make_unique<TranscriptScanner>(TranscriptScanner::projectsFolderIn(home), clock));
    readers.push_back(std::make_unique<CodexReader>(joinPath(home, ".codex"), clock));
    readers.push_back(std::make_unique<OpenCodeReader>(OpenCodeReader::defaultPath(home), clock));
    return readers;
}

} // namespace qv
