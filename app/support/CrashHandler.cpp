#include "app/support/CrashHandler.h"

#include "app/support/CrashReport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <execinfo.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace qv::crash {

namespace {

constexpr std::array fatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Set once by installCrashHandler and never freed: a crash may come at any
// moment, also while the process exits.
std::atomic<ReportWriter*> writer{nullptr};
std::atomic<bool> reporting{false};
std::array<struct sigaction, fatalSignals.size()> previous{};
alignas(16) std::array<char, 64 * 1024> alternateStack{};

void handOn(int signal, const siginfo_t* info)
{
    for (size_t i = 0; i < fatalSignals.size(); ++i) {
        if (fatalSignals[i] == signal)
            ::sigaction(signal, &previous[i], nullptr);
    }
    // A fault happens again when the handler returns; a signal that was sent
    // must be sent again.
    if (info->si_code <= 0)
        ::raise(signal);
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    if (reporting.exchange(true)) {
        // Another thread is reporting; it ends the process.
        while (true)
            ::pause();
    }
    if (ReportWriter* to = writer.load()) {
        void* frames[maxFrames];
        const int count = ::backtrace(frames, static_cast<int>(maxFrames));
        to->write(ReportFacts{Kind::crash, signal, 0, frames, count});
    }
    handOn(signal, info);
    errno = savedErrno;
}

void onAlternateStack()
{
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);
}

// The main thread's backtrace on request.
enum SampleState : int { idle, requested, taking, taken };
std::atomic<int> sampleState{idle};
std::array<void*, maxFrames> sampleFrames{};
int sampleCount = 0;
std::atomic<pid_t> mainThread{0};

int sampleSignal()
{
    // A real-time signal that neither Qt nor GLib uses.
    return SIGRTMIN + 3;
}

void onSample(int)
{
    const int savedErrno = errno;
    int expected = requested;
    if (sampleState.compare_exchange_strong(expected, taking)) {
        sampleCount = ::backtrace(sampleFrames.data(), static_cast<int>(sampleFrames.size()));
        sampleState.store(taken);
    }
    errno = savedErrno;
}

bool waitForSample(std::chrono::steady_clock::time_point until)
{
    while (sampleState.load() != taken) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

void installCrashHandler(const std::string& folder, std::string_view version)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        writer.store(new ReportWriter(folder, version));
        // backtrace() loads its unwinder on first use; load it now, while
        // that is still allowed.
        void* frame = nullptr;
        ::backtrace(&frame, 1);
        onAlternateStack();
        for (size_t i = 0; i < fatalSignals.size(); ++i) {
            struct sigaction action {};
            action.sa_sigaction = onFatalSignal;
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&action.sa_mask);
            ::sigaction(fatalSignals[i], &action, &previous[i]);
        }
    });
}

void prepareMainThreadSampling()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* frame = nullptr;
        ::backtrace(&frame, 1);
        mainThread.store(::gettid());
        struct sigaction action {};
        action.sa_handler = onSample;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(sampleSignal(), &action, nullptr);
    });
}

int sampleMainThread(void** frames, int capacity, double seconds)
{
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    const pid_t thread = mainThread.load();
    if (thread == 0)
        return 0;
    sampleState.store(requested);
    if (::tgkill(::getpid(), thread, sampleSignal()) != 0) {
        sampleState.store(idle);
        return 0;
    }
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    if (!waitForSample(until)) {
        int expected = requested;
        if (sampleState.compare_exchange_strong(expected, idle))
            return 0; // the main thread never took the signal
        // It has begun: a backtrace is a moment's work.
        if (!waitForSample(until + std::chrono::seconds(1)))
            return 0;
    }
    const int count = std::min(sampleCount, capacity);
    std::copy_n(sampleFrames.begin(), count, frames);
    sampleState.store(idle);
    return count;
}

} // namespace qv::crash
