import QtQuick
import Quorvalent.Scene

// One transport button of the card: a symbol without chrome of its own,
// dimmed when it cannot be pressed.
Item {
    id: button

    // "symbol", "size", "enabled" and "opacity" of the card's model.
    required property var control
    required property real s
    property color shadowColor: "transparent"
    property real shadowRadius: 0
    readonly property string symbol: control.symbol !== undefined ? control.symbol : ""

    signal pressed()

    implicitWidth: ClassicMetrics.card.buttonWidth * s
    implicitHeight: ClassicMetrics.card.buttonHeight * s
    enabled: control.enabled === true

    SceneText {
        anchors.centerIn: parent
        symbol: button.symbol
        pixelSize: (button.control.size !== undefined ? button.control.size : 0) * button.s
        color: Qt.rgba(1, 1, 1, button.control.opacity !== undefined ? button.control.opacity : 0)
        shadowColor: button.shadowColor
        shadowRadius: button.shadowRadius
    }

    TapHandler {
        onTapped: button.pressed()
    }
}
