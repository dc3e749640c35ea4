#include "scene/logic/SymbolGlyphs.h"

#include <map>

namespace qv::SymbolGlyphs {

namespace {

// Every symbol name the scene, the cards, the menus and the settings window use.
const std::map<std::string_view, std::string_view>& table()
{
    static const std::map<std::string_view, std::string_view> glyphs = {
        {"sparkle", "auto_awesome"},
        {"wand.and.stars", "auto_fix_high"},
        {"terminal", "terminal"},
        {"checkmark", "check"},
        {"checkmark.circle", "check_circle_outline"},
        {"checkmark.circle.fill", "check_circle"},
        {"checkmark.seal", "verified"},
        {"pencil", "edit"},
        {"square.and.pencil", "edit_note"},
        {"hand.raised", "back_hand"},
        {"hand.raised.fill", "back_hand"},
        {"hand.raised.circle.fill", "back_hand"},
        {"doc.text", "description"},
        {"magnifyingglass", "search"},
        {"globe", "public"},
        {"checklist", "checklist"},
        {"list", "list"},
        {"list.bullet", "format_list_bulleted"},
        {"folder", "folder"},
        {"play.fill", "play_arrow"},
        {"play.circle.fill", "play_circle"},
        {"pause.fill", "pause"},
        {"pause.circle", "pause_circle_outline"},
        {"pause.circle.fill", "pause_circle"},
        {"forward.fill", "fast_forward"},
        {"waveform", "graphic_eq"},
        {"backward.fill", "fast_rewind"},
        {"moon", "nightlight"},
        {"moon.fill", "dark_mode"},
        {"moon.circle", "bedtime"},
        {"moon.stars.fill", "nights_stay"},
        {"quote.bubble", "format_quote"},
        {"quote.bubble.fill", "format_quote"},
        {"menubar.dock.rectangle", "desktop_windows"},
        {"arrow.up.left.and.arrow.down.right", "open_in_full"},
        {"calendar", "calendar_today"},
        {"photo", "photo"},
        {"plus", "add"},
    };
    return glyphs;
}

} // namespace

std::string glyph(std::string_view symbol)
{
    const auto found = table().find(symbol);
    return std::string(found == table().end() ? fallbackGlyph : found->second);
}

bool knows(std::string_view symbol)
{
    return table().contains(symbol);
}

} // namespace qv::SymbolGlyphs
