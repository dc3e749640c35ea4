#include "app/model/AgentServices.h"

namespace qv {

namespace {

class ControlTable final : public ProcessTable {
public:
    ControlTable(AgentControl& control, ProcTable table) : m_control(control), m_table(std::move(table)) {}

    std::map<std::string, int32_t> processes(const std::vector<AgentSession>& sessions, const HookAgents& hookAgents,
                                             double now) const override
    {
        return m_control.processes(sessions, m_table, now, hookAgents);
    }
    std::set<std::string> deadSessions() const override { return m_control.deadSessions(); }
    bool isStopped(int32_t pid) const override { return AgentControl::isStopped(pid, m_table); }
    bool isRunningShell(int32_t pid, double startedSince) const override
    {
        return AgentControl::isRunningShell(pid, m_table, startedSince);
    }
    bool canPause(int32_t pid) const override { return m_control.canPause(pid, m_table); }
    void pause(int32_t pid) const override { (void)m_control.pause(pid, m_table); }
    void resume(int32_t pid) const override { (void)m_control.resume(pid, m_table); }
    std::set<int32_t> release(const std::set<int32_t>& shown) const override
    {
        return m_control.release(shown, m_table);
    }

private:
    AgentControl& m_control;
    ProcTable m_table;
};

// Every failure of the installer carries the text the user is shown.
template <typename Step>
std::optional<std::string> failureOf(Step step)
{
    try {
        step();
        return std::nullopt;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

} // namespace

std::unique_ptr<ProcessTable> AgentProcessControl::table()
{
    return std::make_unique<ControlTable>(m_control, m_control.table());
}

std::unique_ptr<ProcessTable> AgentProcessControl::tickTable()
{
    return std::make_unique<ControlTable>(m_control, m_control.tickTable());
}

bool ClaudeHookSwitch::isEnabled()
{
    return m_hooks.isEnabled();
}

std::optional<std::string> ClaudeHookSwitch::installHook()
{
    return failureOf([this] { m_hooks.installHook(); });
}

std::optional<std::string> ClaudeHookSwitch::enable()
{
    return failureOf([this] { m_hooks.update(m_hooks.enable()); });
}

std::optional<std::string> ClaudeHookSwitch::disable()
{
    return failureOf([this] { m_hooks.update(m_hooks.disable()); });
}

} // namespace qv
