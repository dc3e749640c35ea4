#include "scene/qt/pictures/PictureHelper.h"

#include "core/sys/OwnPrograms.h"
#include "scene/qt/pictures/PictureHelperPool.h"

namespace qv::PictureHelper {

namespace {

// Lives as long as the process and is never destroyed: a decode may still be
// under way on a pool's thread while the process exits.
PictureHelperPool& shared()
{
    static auto* pool = new PictureHelperPool({.program = program()});
    return *pool;
}

} // namespace

PictureAnswer decode(const Request& request)
{
    return shared().decode(request);
}

void stopAll()
{
    shared().stopAll();
}

const std::string& program()
{
    static const auto* found = new std::string([] {
        const std::string folder = ownProgramsFolder(QV_BUILD_PICTURE_FOLDER);
        return folder.empty() ? folder : folder + PictureHelperPool::programName;
    }());
    return *found;
}

} // namespace qv::PictureHelper
