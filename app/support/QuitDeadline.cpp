#include "app/support/QuitDeadline.h"

#include <cstdlib>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace qv {

void endProcessWithin(std::chrono::milliseconds deadline, int exitCode)
{
    // Detached and touching nothing shared: it may wake while the statics
    // that a logger needs are being destroyed.
    std::thread([deadline, exitCode] {
        std::this_thread::sleep_for(deadline);
        constexpr std::string_view notice = "quorvalent: quitting without waiting for background work\n";
        (void)!::write(STDERR_FILENO, notice.data(), notice.size());
        std::_Exit(exitCode);
    }).detach();
}

} // namespace qv
