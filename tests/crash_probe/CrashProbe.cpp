// Installs the crash handler and then fails as the test asks, so that the
// handler meets real faults in a process of their own:
//   qv-crash-probe FOLDER HOW
// HOW is raise-segv, null-write, overflow, abort, divide, raise-bus or
// raise-ill. Exits 3 when it is still alive afterwards.

#include "app/support/CrashHandler.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

// Outside any unnamed namespace, so the backtrace can name it.
__attribute__((noinline)) int deeper(int depth, int limit)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return depth >= limit ? frame[0] : deeper(depth + 1, limit) + frame[0];
}

namespace {

volatile int* volatile nowhere = nullptr;
volatile int divisor = 0;
volatile int sink = 0;

int fail(const std::string& how, int argc)
{
    if (how == "raise-segv")
        return std::raise(SIGSEGV);
    if (how == "null-write") {
        *nowhere = 1;
        return 0;
    }
    if (how == "overflow")
        return deeper(0, argc * 100'000'000);
    if (how == "abort")
        std::abort();
    if (how == "divide") {
        sink = argc / divisor;
        return sink;
    }
    if (how == "raise-bus")
        return std::raise(SIGBUS);
    if (how == "raise-ill")
        return std::raise(SIGILL);
    std::fprintf(stderr, "unknown failure %s\n", how.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qv-crash-probe FOLDER HOW\n");
        return 2;
    }
    qv::crash::installCrashHandler(argv[1], "9.8.7");
    fail(argv[2], argc);
    return 3;
}
