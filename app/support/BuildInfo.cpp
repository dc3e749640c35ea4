#include "app/support/BuildInfo.h"

namespace qv {

namespace {

std::string orQuestionMark(const std::string& text)
{
    return text.empty() ? std::string("?") : text;
}

} // namespace

BuildInfo BuildInfo::current()
{
    return BuildInfo{QV_VERSION, QV_BUILD_NUMBER, QV_BUILD_TYPE};
}

std::string BuildInfo::versionLabel() const
{
    return orQuestionMark(version) + " (" + orQuestionMark(build) + ")";
}

} // namespace qv
