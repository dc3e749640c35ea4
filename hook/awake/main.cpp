// quorvalent-awake: keeps the machine awake for a while.
//   -i          no idle sleep of the system (a logind "idle:sleep" block, and
//               gnome-session's suspend inhibit where it runs)
//   -d          no sleep of the display (the desktop's screen-saver inhibit,
//               and gnome-session's idle inhibit where it runs)
//   -t seconds  ends by itself after this many seconds; otherwise on a signal
//   -w pid:start
//               with -t: runs on, the same time again and again, for as long
//               as the process with this id and start time (clock ticks since
//               boot) runs; may be given several times
//   -s file     with -w: the state file that records the agents' sessions;
//               each time the helper's time runs out it lets go of an agent
//               whose sessions there all say that they work or wait while
//               their transcripts say that the user interrupted the turn
//               since (Esc runs no hook)
// SIGTERM or SIGINT ends it at once; every block is released on the way out.
// Its standard output is closed once every block it asked for is answered.

#include "core/model/WholeNumber.h"
#include "hook/AwakeAgents.h"
#include "hook/StateDocument.h"
#include "hook/TranscriptInterruption.h"
#include "hook/awake/Followed.h"
#include "hook/awake/HelperOptions.h"
#include "hook/awake/Inhibitors.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <systemd/sd-event.h>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    bool idle = false;
    bool display = false;
    uint64_t seconds = 0; // 0: until a signal
    std::vector<qv::ProcessStamp> follows;
    std::optional<std::string> stateFile;
};

bool parseSeconds(std::string_view text, uint64_t& seconds)
{
    const auto number = qv::wholeNumber<uint64_t>(text);
    if (!number || *number == 0 || *number > 86400 * 365)
        return false;
    seconds = *number;
    return true;
}

bool parseOption(int option, Options& options)
{
    using namespace qv::HelperOptions;
    if (option == idle)
        options.idle = true;
    else if (option == display)
        options.display = true;
    else if (option == qv::HelperOptions::seconds)
        return parseSeconds(optarg, options.seconds);
    else if (option == follow) {
        const auto stamp = qv::parseProcessStamp(optarg);
        if (!stamp)
            return false;
        options.follows.push_back(*stamp);
    } else if (option == sessions)
        options.stateFile = optarg;
    else
        return false;
    return true;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    using namespace qv::HelperOptions;
    const char letters[] = {idle, display, qv::HelperOptions::seconds, ':', follow, ':', sessions, ':', '\0'};
    int option;
    while ((option = ::getopt(argc, argv, letters)) != -1) {
        if (!parseOption(option, options))
            return false;
    }
    return optind == argc;
}

struct Helper {
    qv::Inhibitors inhibitors;
    qv::Followed followed;
    uint64_t seconds;
    std::optional<std::string> stateFile;
};

// The blocks are given back before the loop ends, while the buses are open.
int finish(sd_event_source* source, Helper& helper)
{
    helper.inhibitors.release();
    return sd_event_exit(sd_event_source_get_event(source), 0);
}

int stopLoop(sd_event_source* source, const signalfd_siginfo*, void* helper)
{
    return finish(source, *static_cast<Helper*>(helper));
}

// Whether an agent it follows keeps the helper for another time. The state
// and the transcripts are read here only, once per time.
bool agentsKeepIt(const Helper& helper)
{
    const std::vector<qv::ProcessStamp> running = helper.followed.running();
    if (running.empty() || !helper.stateFile)
        return !running.empty();
    const qv::json::Json state = qv::StateDocument::read(*helper.stateFile);
    return qv::anyAgentStillWanted(running, qv::StateDocument::sessionsIn(state), qv::interruptedAt);
}

// A helper that follows agents lapses only once none of them works or waits
// any more, so a command that runs for longer than the helper's time keeps
// its hold, and an agent that is gone without a word, or that the user
// interrupted and left at its prompt, holds it no longer than that time.
int timeIsUp(sd_event_source* source, uint64_t, void* data)
{
    auto& helper = *static_cast<Helper*>(data);
    if (!agentsKeepIt(helper))
        return finish(source, helper);
    if (sd_event_source_set_time_relative(source, helper.seconds * 1'000'000) < 0 ||
        sd_event_source_set_enabled(source, SD_EVENT_ONESHOT) < 0)
        return finish(source, helper);
    return 0;
}

// Whoever started the helper may wait for its output to close.
void closeOutput()
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
}

void hold(const Options& options, qv::Inhibitors& inhibitors)
{
    if (options.idle)
        inhibitors.holdSleep();
    if (options.display)
        inhibitors.holdDisplay();
    const uint32_t sessionFlags =
        (options.idle ? qv::sessionSuspendFlag : 0) | (options.display ? qv::sessionIdleFlag : 0);
    if (sessionFlags != 0)
        inhibitors.holdSession(sessionFlags);
    inhibitors.whenHeld(closeOutput);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs("usage: quorvalent-awake [-i] [-d] [-t seconds [-s state-file] [-w pid:start]...]\n", stderr);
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
    Helper helper{qv::Inhibitors(loop), qv::Followed(options.follows), options.seconds, options.stateFile};
    if (sd_event_add_signal(loop, nullptr, SIGTERM, stopLoop, &helper) < 0 ||
        sd_event_add_signal(loop, nullptr, SIGINT, stopLoop, &helper) < 0)
        return 1;
    if (options.seconds > 0 &&
        sd_event_add_time_relative(loop, nullptr, CLOCK_MONOTONIC, options.seconds * 1'000'000, 0, timeIsUp,
                                   &helper) < 0)
        return 1;
    hold(options, helper.inhibitors);
    sd_event_loop(loop);
    return 0;
}
