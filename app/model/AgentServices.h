#pragma once

#include "app/agents/AgentControl.h"
#include "app/agents/ApprovalHooks.h"
#include "app/model/Services.h"

namespace qv {

// The model's faces of the agent process control and the hook installer.

class AgentProcessControl final : public AgentProcesses {
public:
    // The state folder under home keeps what a pause made and holds the hook's lock.
    explicit AgentProcessControl(const std::string& home) : m_control(home) {}

    [[nodiscard]] std::unique_ptr<ProcessTable> table() override;
    [[nodiscard]] std::unique_ptr<ProcessTable> tickTable() override;

private:
    AgentControl m_control;
};

class ClaudeHookSwitch final : public HookSwitch {
public:
    explicit ClaudeHookSwitch(ApprovalHooks::Paths paths) : m_hooks(std::move(paths)) {}

    [[nodiscard]] bool isEnabled() override;
    [[nodiscard]] std::optional<std::string> installHook() override;
    [[nodiscard]] std::optional<std::string> enable() override;
    [[nodiscard]] std::optional<std::string> disable() override;

private:
    ApprovalHooks m_hooks;
};

} // namespace qv
