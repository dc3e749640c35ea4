#include "app/model/LaunchOptions.h"

#include <algorithm>

namespace qv {

namespace {

constexpr const char* demoSwitch = "--demo";
constexpr const char* noWindowSwitch = "--no-window";
constexpr const char* showRecapSwitch = "--show-recap";
constexpr const char* previewSwitch = "--preview";
constexpr const char* startScreenSaverSwitch = "--start-screen-saver";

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
    if (startScreenSaver)
        result.emplace_back(startScreenSaverSwitch);
    return result;
}

LaunchOptions LaunchOptions::fromArguments(const std::vector<std::string>& arguments)
{
    const auto has = [&](const char* name) {
        return std::find(arguments.begin(), arguments.end(), name) != arguments.end();
    };
    const bool startSaver = has(startScreenSaverSwitch);
    // The user is leaving: a window opened now would only stand in front of
    // the screen saver.
    return {has(demoSwitch), has(noWindowSwitch) || startSaver, has(showRecapSwitch), has(previewSwitch), startSaver};
}

} // namespace qv
