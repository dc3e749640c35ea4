import QtQuick
import Quorvalent.Scene

// The border in the waiting colour around a card whose session waits for
// approval, with its glow; both breathe with the card model's frame date.
Item {
    id: border

    required property PlayerCardModel model
    required property real s
    required property real radius

    readonly property var metrics: ClassicMetrics.border

    GlowOutline {
        anchors.fill: parent
        color: border.model.tint
        radius: border.radius
        lineWidth: border.metrics.lineWidth * border.s
        glowRadius: border.metrics.glowRadius * border.s
        opacity: border.model.glowOpacity
    }

    Rectangle {
        objectName: "waitingLine"
        anchors.fill: parent
        radius: border.radius
        color: "transparent"
        border.width: border.metrics.lineWidth * border.s
        border.color: border.model.tint
        opacity: border.model.borderOpacity
        antialiasing: true
    }
}
