#pragma once

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <functional>

namespace qv {

// Runs independent jobs on threads of its own and hands their results back
// in the order the jobs came, with at most `depth` jobs under way, so that a
// fast producer cannot fill memory with waiting work. Used from one thread.
template <typename Result>
class InOrderPool {
public:
    using Take = std::function<void(Result)>;

    InOrderPool(int threads, int depth) : m_depth(std::max(1, depth))
    {
        m_pool.setMaxThreadCount(std::max(1, threads));
        m_pool.setThreadPriority(QThread::LowPriority);
    }
    InOrderPool(const InOrderPool&) = delete;
    InOrderPool& operator=(const InOrderPool&) = delete;
    // Waits for the jobs under way; their results are dropped.
    ~InOrderPool() { m_pool.waitForDone(); }

    // Starts `job`, first handing the oldest result to `take` while `depth`
    // jobs are under way.
    void submit(std::function<Result()> job, const Take& take)
    {
        while (static_cast<int>(m_running.size()) >= m_depth)
            takeOldest(take);
        m_running.push_back(QtConcurrent::run(&m_pool, std::move(job)));
    }

    // Hands every result still to come to `take`, in order.
    void drain(const Take& take)
    {
        while (!m_running.empty())
            takeOldest(take);
    }

private:
    void takeOldest(const Take& take)
    {
        QFuture<Result> oldest = std::move(m_running.front());
        m_running.pop_front();
        take(oldest.takeResult());
    }

    int m_depth;
    std::deque<QFuture<Result>> m_running;
    QThreadPool m_pool;
};

} // namespace qv
