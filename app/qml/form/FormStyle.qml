pragma Singleton
import QtQuick

// The settings pages' sizes and colours, in one place so that every page
// keeps the same look. Colours are derived from the palette they are given,
// so a dark palette gives light tints and the cards stay visible on it.
QtObject {
    readonly property int titleSize: 13
    readonly property int captionSize: 12
    readonly property int controlSize: 13

    // A colour at an opacity of its own: the tints of the cards and borders.
    function tint(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }

    function isDark(palette) {
        return palette.window.hslLightness < 0.5
    }

    // Secondary text: the primary colour, lighter on light windows and darker on dark ones.
    function secondary(palette) {
        return tint(palette.windowText, isDark(palette) ? 0.62 : 0.6)
    }

    // Red that keeps its contrast on either window colour.
    function error(palette) {
        return isDark(palette) ? "#ff6b61" : "#c4231a"
    }
}
