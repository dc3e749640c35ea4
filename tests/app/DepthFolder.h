#pragma once

#include "core/store/Depth.h"
#include "core/sys/Files.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv::test {

// The files the preparers made in the depth folder under `home`, sorted; the
// index left out.
inline std::vector<std::string> depthFiles(const std::string& home)
{
    auto names = folderEntries(Depth::folder(home)).value_or(std::vector<std::string>{});
    std::erase(names, "index.json");
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace qv::test
