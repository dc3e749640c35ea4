#include "scene/logic/WideProgress.h"

namespace qv {

std::string WideProgress::statusText() const
{
    if (std::optional<std::string> todos = session.todoLabel())
        return *todos + " done";
    return std::string(TurnProgress::statusLabel(session.status));
}

} // namespace qv
