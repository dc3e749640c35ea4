#include "scene/logic/LayoutPill.h"

namespace qv {

Rgba LayoutPill::symbolColor(const Item& item) const
{
    return isCurrent(item) ? Rgba::black() : Rgba::white(otherSymbolOpacity);
}

Rgba LayoutPill::capsuleColor(const Item& item) const
{
    return isCurrent(item) ? Rgba::white(currentCapsuleOpacity) : Rgba::clear();
}

std::optional<SaverLayout> LayoutPill::tap(size_t index) const
{
    if (!enabled() || index >= items.size())
        return std::nullopt;
    return items[index].layout;
}

} // namespace qv
