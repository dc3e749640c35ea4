#include "app/model/LaunchOptions.h"

#include <algorithm>

namespace qv {

namespace {

constexpr const char* demoSwitch = "--demo";
constexpr const char* noWindowSwitch = "--no-window";
constexpr const char* showRecapSwitch = "--show-recap";
constexpr const char* previewSwitch = "--preview";

} // namespace

std::vector<std::string> LaunchOptions::arguments() const
{
    std::vector<std::string> result;
    if (demo)
        result.emplace_back(demoSwitch);
    if (noWindow)
        result.emplace_back(noWindowSwitch);
    if (showRecap)
        result.emplace_back(showRecapSwitch);
    if (preview)
        result.emplace_back(previewSwitch);
    return result;
}

LaunchOptions LaunchOptions::fromArguments(const std::vector<std::string>& arguments)
{
    const auto has = [&](const char* name) {
        return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
    };
    return {has(demoSwitch), has(noWindowSwitch), has(showRecapSwitch), has(previewSwitch)};
}

} // namespace qv
