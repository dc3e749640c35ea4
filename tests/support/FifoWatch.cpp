#include "tests/support/FifoWatch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::test {

FifoWatch::FifoWatch(std::string path) : m_path(std::move(path))
{
    if (::mkfifo(m_path.c_str(), 0600) != 0)
        ADD_FAILURE() << "cannot make the FIFO " << m_path << ": " << std::strerror(errno);
    m_thread = std::thread([this] { watch(); });
}

FifoWatch::~FifoWatch()
{
    m_stop = true;
    m_thread.join();
}

void FifoWatch::watch()
{
    while (!m_stop) {
        // Opening for writing without blocking succeeds only while a reader
        // has the FIFO open, or waits in its open.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_opened = true;
            ::close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace qv::test
