#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <utility>

namespace qv {

// Loads that run off the main thread, of which only the newest counts: the
// result of a load that a newer one has overtaken is dropped. The loads run
// on threads of this object's own, which its destruction waits for, so that
// none outlives the object that owns it.
template <typename T>
class LatestLoad {
public:
    // Runs `work` off the main thread and hands its result to `deliver` on
    // `owner`'s thread, unless a newer load has started, drop() was called or
    // the owner is gone by then. `owner` owns this object.
    void start(QObject* owner, std::function<T()> work, std::function<void(T)> deliver)
    {
        const uint64_t generation = ++m_generation;
        m_pool.start([this, owner, generation, work = std::move(work), deliver = std::move(deliver)] {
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
    uint64_t m_generation = 0; // touched on the owner's thread only
    QThreadPool m_pool;
};

} // namespace qv
