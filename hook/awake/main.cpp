// quorvalent-awake: keeps the machine awake for a while.
//   -i          no idle sleep of the system (a logind "idle:sleep" block, and
//               gnome-session's suspend inhibit where it runs)
//   -d          no sleep of the display (the desktop's screen-saver inhibit,
//               and gnome-session's idle inhibit where it runs)
//   -t seconds  ends by itself after this many seconds; otherwise on a signal
// SIGTERM or SIGINT ends it at once; every block is released on the way out.

#include "hook/awake/Inhibitors.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <systemd/sd-event.h>
#include <unistd.h>

namespace {

struct Options {
    bool idle = false;
    bool display = false;
    uint64_t seconds = 0; // 0: until a signal
};

bool parseSeconds(std::string_view text, uint64_t& seconds)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    return error == std::errc() && end == text.data() + text.size() && seconds > 0 && seconds <= 86400 * 365;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    int option;
    while ((option = ::getopt(argc, argv, "dit:")) != -1) {
        if (option == 'i')
            options.idle = true;
        else if (option == 'd')
            options.display = true;
        else if (option != 't' || !parseSeconds(optarg, options.seconds))
            return false;
    }
    return optind == argc;
}

// The blocks are given back before the loop ends, while the buses are open.
int finish(sd_event_source* source, void* inhibitors)
{
    static_cast<qv::Inhibitors*>(inhibitors)->release();
    return sd_event_exit(sd_event_source_get_event(source), 0);
}

int stopLoop(sd_event_source* source, const signalfd_siginfo*, void* inhibitors)
{
    return finish(source, inhibitors);
}

int timeIsUp(sd_event_source* source, uint64_t, void* inhibitors)
{
    return finish(source, inhibitors);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs("usage: quorvalent-awake [-i] [-d] [-t seconds]\n", stderr);
        return 64;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    sd_event* loop = nullptr;
    if (sd_event_new(&loop) < 0)
        return 1;
    const qv::EventPtr ownedLoop(loop);
    qv::Inhibitors inhibitors(loop);
    if (sd_event_add_signal(loop, nullptr, SIGTERM, stopLoop, &inhibitors) < 0 ||
        sd_event_add_signal(loop, nullptr, SIGINT, stopLoop, &inhibitors) < 0)
        return 1;
    if (options.seconds > 0 &&
        sd_event_add_time_relative(loop, nullptr, CLOCK_MONOTONIC, options.seconds * 1'000'000, 0, timeIsUp,
                                   &inhibitors) < 0)
        return 1;
    if (options.idle)
        inhibitors.holdSleep();
    if (options.display)
        inhibitors.holdDisplay();
    const uint32_t sessionFlags =
        (options.idle ? qv::sessionSuspendFlag : 0) | (options.display ? qv::sessionIdleFlag : 0);
    if (sessionFlags != 0)
        inhibitors.holdSession(sessionFlags);
    sd_event_loop(loop);
    return 0;
}
