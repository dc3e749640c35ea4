import QtQuick
import Quorvalent.Scene

// A transport button of the player column: a bold symbol without chrome,
// its whole frame the hit area.
Item {
    id: button

    // The model's glyph, or a scene symbol name.
    property string glyph: ""
    property string symbol: ""
    required property real glyphSize
    property color shadowColor: "transparent"
    property real shadowRadius: 0

    signal pressed()

    SceneText {
        anchors.centerIn: parent
        glyph: button.glyph
        symbol: button.symbol
        pixelSize: button.glyphSize
        color: Qt.rgba(1, 1, 1, 0.95)
        shadowColor: button.shadowColor
        shadowRadius: button.shadowRadius
    }

    TapHandler {
        onTapped: button.pressed()
    }
}
