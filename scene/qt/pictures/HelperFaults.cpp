#include "scene/qt/pictures/HelperFaults.h"

#include "core/sys/ALog.h"

namespace qv {

void HelperFaults::tell(const std::string& cause, const std::string& picture)
{
    {
        const std::scoped_lock hold(m_mutex);
        if (!m_told.insert(cause).second)
            return;
    }
    ALog::app.error("Pictures: the picture helper {} {} (decoding {}); the pictures it fails show as unreadable, "
                    "and this is not told again",
                    m_program, cause, picture);
}

} // namespace qv
