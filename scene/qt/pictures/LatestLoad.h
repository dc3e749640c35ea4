#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace qv {

// Loads that run off the main thread, of which only the newest counts: the
// result of a load that a newer one has overtaken is dropped, and a load
// overtaken before it began is never run. The loads run one at a time on a
// thread of this object's own, which its destruction waits for, so that none
// outlives the object that owns it and a burst of changes (a window being
// resized) costs at most the load under way and the newest.
template <typename T>
class LatestLoad {
public:
    LatestLoad() { m_pool.setMaxThreadCount(1); }

    // Runs `work` off the main thread and hands its result to `deliver` on
    // `owner`'s thread, unless a newer load has started, drop() was called or
    // the owner is gone by then. `owner` owns this object.
    void start(QObject* owner, std::function<T()> work, std::function<void(T)> deliver)
    {
        const uint64_t generation = ++m_generation;
        m_pool.start([this, owner, generation, work = std::move(work), deliver = std::move(deliver)] {
            if (generation != m_generation)
                return;
            T result = work();
            QMetaObject::invokeMethod(
                owner,
                [this, generation, deliver, result = std::move(result)]() mutable {
                    if (generation == m_generation)
                        deliver(std::move(result));
                },
                Qt::QueuedConnection);
        });
    }

    // Drops the result of the load under way, if any.
    void drop() { ++m_generation; }

private:
    std::atomic<uint64_t> m_generation = 0; // changed on the owner's thread only
    QThreadPool m_pool;
};

} // namespace qv
