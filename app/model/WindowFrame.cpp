#include "app/model/WindowFrame.h"

#include "app/model/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::WindowFrame {

namespace {

// A coordinate that fits an int; nothing for a non-number or a value out of range.
std::optional<int> coordinate(const nlohmann::json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<int>::max() / 2)
        return std::nullopt;
    return static_cast<int>(std::lround(value));
}

} // namespace

std::optional<QRect> saved(const UserDefaults& defaults, const std::string& name)
{
    const nlohmann::json* entry = defaults.value(name);
    if (!entry || !entry->is_object())
        return std::nullopt;
    const auto x = coordinate(*entry, "x");
    const auto y = coordinate(*entry, "y");
    const auto width = coordinate(*entry, "width");
    const auto height = coordinate(*entry, "height");
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

void save(UserDefaults& defaults, const std::string& name, const QRect& frame)
{
    defaults.set(name, {{"x", frame.x()}, {"y", frame.y()}, {"width", frame.width()}, {"height", frame.height()}});
}

bool fits(const QRect& frame, const QList<QRect>& screens)
{
    return std::any_of(screens.begin(), screens.end(), [&frame](const QRect& screen) { return screen.contains(frame); });
}

} // namespace qv::WindowFrame
