#include "core/feed/DemoScript.h"

namespace qv::DemoScript {

TokenUsage usage(std::string_view id)
{
    uint32_t h = 0;
    for (const char byte : id)
        h = (h * 31 + static_cast<unsigned char>(byte)) % 65536;
    TokenUsage result;
    result.context = 180000 + static_cast<int64_t>(h % 61) * 10000;
    result.contextLimit = 1000000;
    return result;
}

std::vector<AgentSession> sessions(double, int64_t, double)
{
    return {};
}

} // namespace qv::DemoScript
