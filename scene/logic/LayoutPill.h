#pragma once

#include "core/store/BackgroundFile.h"
#include "scene/logic/Rgba.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace qv {

// The switch between the two side layouts under the trailing column. It keeps
// no state: a tap hands the item's layout to the scene's layout action, also
// when that layout already shows, and the scene redraws with what it stores.
struct LayoutPill {
    SaverLayout layout = SaverLayout::queue; // the one shown
    double s = 1;
    bool hasAction = false;                  // the scene was given a layout action

    struct Item {
        std::string_view symbol;
        SaverLayout layout;
    };

    static constexpr std::array<Item, 2> items{{
        {"quote.bubble.fill", SaverLayout::lyrics},
        {"list.bullet", SaverLayout::queue},
    }};

    // Base lengths, times s; the border is a hairline that s does not scale.
    static constexpr double spacing = 2;
    static constexpr double padding = 3;
    static constexpr double symbolSize = 14;
    static constexpr double itemWidth = 34;
    static constexpr double itemHeight = 30;
    static constexpr double borderWidth = 1;
    // Opacities of white.
    static constexpr double fillOpacity = 0.12;
    static constexpr double borderOpacity = 0.14;
    static constexpr double currentCapsuleOpacity = 0.9;
    static constexpr double otherSymbolOpacity = 0.75;

    // Without a layout action both items are disabled.
    [[nodiscard]] bool enabled() const { return hasAction; }
    [[nodiscard]] bool isCurrent(const Item& item) const { return item.layout == layout; }
    // The current item: black on white at 0.9; the other white at 0.75 on clear.
    [[nodiscard]] Rgba symbolColor(const Item& item) const;
    [[nodiscard]] Rgba capsuleColor(const Item& item) const;

    // The layout to hand to the action for a tap on item `index`; nothing
    // when the pill is disabled or there is no such item.
    [[nodiscard]] std::optional<SaverLayout> tap(size_t index) const;
};

} // namespace qv
