#include "app/agents/ProcessSignals.h"

#include "core/sys/Files.h"

#include <cerrno>

// This glibc's header lacks the C linkage block.
extern "C" {
#include <sys/pidfd.h>
}

namespace qv {

namespace {

class PidfdProcess final : public HeldProcess {
public:
    explicit PidfdProcess(UniqueFd handle) : m_handle(std::move(handle)) {}

    bool alive() override { return send(0); }

    bool send(int signal) override
    {
        int result;
        do {
            result = ::pidfd_send_signal(m_handle.get(), signal, nullptr, 0);
        } while (result != 0 && errno == EINTR);
        return result == 0;
    }

private:
    UniqueFd m_handle;
};

class PidfdSignals final : public ProcessSignals {
public:
    std::unique_ptr<HeldProcess> hold(int32_t pid) override
    {
        UniqueFd handle(::pidfd_open(pid, 0));
        if (!handle)
            return nullptr;
        return std::make_unique<PidfdProcess>(std::move(handle));
    }
};

} // namespace

std::unique_ptr<ProcessSignals> pidfdSignals()
{
    return std::make_unique<PidfdSignals>();
}

} // namespace qv
