#include "app/agents/HookFailure.h"

#include <string>

namespace qv {

std::string_view description(HookFailure failure)
{
    switch (failure) {
    case HookFailure::missingHook: return "The hook isn't included in this copy of Quorvalent.";
    case HookFailure::unreadableSettings: return "~/.claude/settings.json isn't valid JSON, so it was left alone.";
    case HookFailure::busySettings:
        return "~/.claude/settings.json kept changing while saving. Try again in a moment.";
    case HookFailure::unexpectedSettings:
        return "~/.claude/settings.json has hooks in a form Quorvalent doesn't know, so it was left alone.";
    case HookFailure::inexactNumber:
        return "~/.claude/settings.json holds a number that Quorvalent can't keep exactly, so it was left alone.";
    }
    return "";
}

HookError::HookError(HookFailure failure) : std::runtime_error(std::string(description(failure))), m_failure(failure) {}

} // namespace qv
