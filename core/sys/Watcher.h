#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// A running watch on some folders; destroying it stops it.
class Watcher {
public:
    virtual ~Watcher() = default;
    virtual void stop() = 0;
};

// Makes a watcher on the existing folders among the paths, or nothing when
// none exists or the watch cannot start.
using WatcherFactory = std::function<std::unique_ptr<Watcher>(const std::vector<std::string>& paths, double latencySeconds,
                                                              std::function<void()> onChange)>;

} // namespace qv
