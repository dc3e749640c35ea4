#pragma once

#include "app/model/Services.h"

namespace qv {

class DepthWorker;

// The model's depth preparation on the application's one depth worker.
class WorkerDepthPreparation final : public DepthPreparation {
public:
    // `worker` must outlive this object.
    explicit WorkerDepthPreparation(DepthWorker& worker) : m_worker(worker) {}

    void prepareStill(const std::string& path, std::function<void(bool)> done) override;
    void prepareVideo(const std::string& path, std::function<void(double)> progress,
                      std::function<void(bool)> done) override;

private:
    DepthWorker& m_worker;
};

} // namespace qv
