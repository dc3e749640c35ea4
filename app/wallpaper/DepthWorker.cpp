#include "app/wallpaper/DepthWorker.h"

#include "app/wallpaper/DepthMasker.h"
#include "app/wallpaper/ForegroundMasker.h"
#include "app/wallpaper/VideoDepthMasker.h"
#include "core/store/Depth.h"
#include "core/sys/BackgroundPriority.h"

#include <limits>

namespace qv {

namespace {

// A video's subject is found frame after frame on the preparation's own
// thread; packing the frames with their masks keeps pace on two more.
constexpr int videoPackingThreads = 2;

} // namespace

DepthWorker::DepthWorker(std::string home, std::unique_ptr<ForegroundMasker> masker, QObject* parent)
    : QObject(parent), m_home(std::move(home)), m_masker(std::move(masker))
{
    // No job waits for another: a preparation is started by a change of the
    // wallpaper, so there are as many as the user made changes meanwhile.
    m_pool.setMaxThreadCount(std::numeric_limits<int>::max());
}

DepthWorker::~DepthWorker()
{
    m_stopping = true;
    m_pool.waitForDone();
}

// A call queued on this object is dropped when the object goes first.
void DepthWorker::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void DepthWorker::run(Work work, std::function<void(double)> progress, std::function<void(bool)> done)
{
    m_pool.start([this, work = std::move(work), progress = std::move(progress), done = std::move(done)] {
        // Seconds to minutes of processor time and file reading that nobody
        // waits for: the scene, the desktop and the agents come first. The
        // threads a video starts for its frames inherit it.
        enterBackgroundPriority();
        const Progress report = [this, progress](double value) {
            if (progress)
                post([progress, value] { progress(value); });
        };
        const bool answer = [&] {
            // A preparation that fails in a way its own code did not foresee
            // has made nothing; the thread and the jobs after it go on.
            try {
                return work(report);
            } catch (const std::exception&) {
                return false;
            }
        }();
        if (done)
            post([done, answer] { done(answer); });
    });
}

void DepthWorker::inTurn(const std::string& path, const std::function<void()>& prepare)
{
    {
        std::unique_lock lock(m_pathsMutex);
        m_pathFreed.wait(lock, [&] { return !m_pathsUnderWay.contains(path); });
        m_pathsUnderWay.insert(path);
    }
    const auto release = [&] {
        {
            const std::lock_guard lock(m_pathsMutex);
            m_pathsUnderWay.erase(path);
        }
        m_pathFreed.notify_all();
    };
    try {
        prepare();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void DepthWorker::prepareStill(const std::string& path, std::function<void(bool)> done)
{
    run(
        [this, path](const Progress&) {
            inTurn(path, [&] { DepthMasker(m_home, *m_masker).prepare(path); });
            return Depth::cutout(m_home, path).has_value();
        },
        {}, std::move(done));
}

void DepthWorker::prepareVideo(const std::string& path, std::function<void(double)> progress,
                               std::function<void(bool)> done)
{
    run(
        [this, path](const Progress& report) {
            inTurn(path, [&] {
                VideoDepthMasker(m_home, *m_masker, videoPackingThreads, &m_stopping).prepare(path, report);
            });
            return Depth::layeredVideo(m_home, path).has_value();
        },
        std::move(progress), std::move(done));
}

} // namespace qv
