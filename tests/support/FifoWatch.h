#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace qv::test {

// A FIFO that nothing may open for reading: such an open waits for a writer
// for good. A thread of the watch looks for a reader every few milliseconds;
// finding one, it remembers that and opens the FIFO for writing and closes it
// again, which ends any wait. A test of code that should leave the FIFO alone
// therefore fails when the code opens it, instead of hanging.
class FifoWatch {
public:
    // Makes the FIFO at the path and starts watching it.
    explicit FifoWatch(std::string path);
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;
    ~FifoWatch();

    [[nodiscard]] const std::string& path() const { return m_path; }
    // Whether anything has had the FIFO open for reading while watched.
    [[nodiscard]] bool opened() const { return m_opened; }

private:
    void watch();

    std::string m_path;
    std::atomic<bool> m_opened = false;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace qv::test
