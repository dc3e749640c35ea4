#include "app/wallpaper/WorkerDepthPreparation.h"

#include "app/wallpaper/DepthWorker.h"

namespace qv {

void WorkerDepthPreparation::prepareStill(const std::string& path, std::function<void(bool)> done)
{
    m_worker.prepareStill(path, std::move(done));
}

void WorkerDepthPreparation::prepareVideo(const std::string& path, std::function<void(double)> progress,
                                          std::function<void(bool)> done)
{
    m_worker.prepareVideo(path, std::move(progress), std::move(done));
}

} // namespace qv
