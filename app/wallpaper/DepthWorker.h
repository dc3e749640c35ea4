#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace qv {

class ForegroundMasker;

// The one background thread on which every depth preparation runs, one after
// another. The still cut-out and the layered video both read the depth index,
// work for seconds and write the index whole: run side by side, the later
// writer would drop the other's fresh entry. What a preparation finds and how
// far it has come reach the thread that owns the worker (the main thread),
// through callbacks that never outlive the worker.
class DepthWorker : public QObject {
    Q_OBJECT

public:
    // Called on the worker's thread, as often as the work likes.
    using Progress = std::function<void(double)>;
    // Runs on the worker's thread; its answer goes to the job's `done`.
    using Work = std::function<bool(const Progress&)>;

    DepthWorker(std::string home, std::unique_ptr<ForegroundMasker> masker, QObject* parent = nullptr);
    // Drops the jobs that have not started, stops a layered video at its next
    // frame and waits for the running job.
    ~DepthWorker() override;

    // Queues `work` behind every job queued before it. `progress` receives
    // each reported value and `done` the answer, in that order, on the
    // worker's own thread; either may be empty.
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

    std::string m_home;
    std::unique_ptr<ForegroundMasker> m_masker;
    std::atomic<bool> m_stopping = false;
    // One thread, so jobs never overlap; last, so it stops before the rest goes.
    QThreadPool m_pool;
};

} // namespace qv
