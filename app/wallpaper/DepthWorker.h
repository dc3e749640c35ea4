#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace qv {

class ForegroundMasker;

// Runs the depth preparations, each on a thread of its own from the moment it
// is asked for: a still picture's cut-out never waits for a video's layered
// movie, and a second video shows its own progress at once. Only their last
// step, the update of the depth index, takes turns (Depth::record), and so do
// two preparations of one file: the second then finds the first's result. The
// threads run at background priority. What a preparation finds and how far
// it has come reach the thread that owns the worker (the main thread),
// through callbacks that never outlive the worker.
class DepthWorker : public QObject {
    Q_OBJECT

public:
    // Called on the worker's thread, as often as the work likes.
    using Progress = std::function<void(double)>;
    // Runs on the worker's thread; its answer goes to the job's `done`.
    using Work = std::function<bool(const Progress&)>;

    DepthWorker(std::string home, std::unique_ptr<ForegroundMasker> masker, QObject* parent = nullptr);
    // Stops the layered videos at their next frame and waits for every job.
    ~DepthWorker() override;

    // Starts `work` on a thread of its own, beside the jobs already running.
    // `progress` receives each reported value and `done` the answer, in that
    // order, on the worker's own thread; either may be empty.
    void run(Work work, std::function<void(double)> progress, std::function<void(bool)> done);

    // Prepares the cut-out of the still picture at `path`; `done` learns
    // whether the picture, as it is now, has one.
    void prepareStill(const std::string& path, std::function<void(bool)> done);

    // Prepares the layered movie of the video at `path`, reporting how far it
    // has come to `progress`; `done` learns whether the video, as it is now,
    // has one.
    void prepareVideo(const std::string& path, std::function<void(double)> progress, std::function<void(bool)> done);

private:
    void post(std::function<void()> call);
    // Runs `prepare` once no other preparation of `path` is under way.
    void inTurn(const std::string& path, const std::function<void()>& prepare);

    std::string m_home;
    std::unique_ptr<ForegroundMasker> m_masker;
    std::atomic<bool> m_stopping = false;
    std::mutex m_pathsMutex;
    std::condition_variable m_pathFreed;
    std::set<std::string> m_pathsUnderWay;
    // A thread for every job under way; last, so it stops before the rest goes.
    QThreadPool m_pool;
};

} // namespace qv
