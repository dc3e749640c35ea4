#pragma once

#include "tests/support/QtWait.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <future>

namespace qv::test {

// The one Qt application object of the test program, made on first use.
QCoreApplication& application();

// Runs the work on a thread of its own, as another program calling in would,
// while this thread keeps Qt's loop going to serve it; gives its result.
template <typename Work>
auto fromAnotherThread(Work work) -> decltype(work())
{
    auto result = std::async(std::launch::async, std::move(work));
    runUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000);
    return result.get();
}

} // namespace qv::test
