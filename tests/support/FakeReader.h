#pragma once

#include "core/feed/AgentReader.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// What a fake reader reports; the test keeps a handle and changes it between ticks.
struct FakeReaderState {
    std::vector<AgentSession> scanResult;
    std::optional<std::vector<AgentSession>> currentResult;
    int scans = 0;
    int currents = 0;
};

class FakeReader final : public AgentReader {
public:
    FakeReader(std::string name, std::shared_ptr<FakeReaderState> state) : m_name(std::move(name)), m_state(std::move(state)) {}

    [[nodiscard]] std::string_view name() const override { return m_name; }
    [[nodiscard]] std::vector<AgentSession> scan() override
    {
        ++m_state->scans;
        return m_state->scanResult;
    }
    [[nodiscard]] std::optional<std::vector<AgentSession>> current() override
    {
        ++m_state->currents;
        return m_state->currentResult;
    }

private:
    std::string m_name;
    std::shared_ptr<FakeReaderState> m_state;
};

} // namespace qv::test
