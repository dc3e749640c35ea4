#pragma once

namespace qv {

// Points, origin at the top left, y growing downwards.
struct SceneSize {
    double width = 0;
    double height = 0;

    bool operator==(const SceneSize&) const = default;
};

struct SceneRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const SceneRect&) const = default;

    [[nodiscard]] bool isZero() const { return *this == SceneRect{}; }
};

struct SceneOffset {
    double x = 0;
    double y = 0;

    bool operator==(const SceneOffset&) const = default;
};

[[nodiscard]] inline SceneRect shifted(const SceneRect& r, const SceneOffset& by)
{
    return {r.x + by.x, r.y + by.y, r.width, r.height};
}

} // namespace qv
