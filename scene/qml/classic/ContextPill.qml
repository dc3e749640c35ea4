import QtQuick
import Quorvalent.Scene

// How full the model's context window is, in a faint capsule: "60% context".
Item {
    id: pill

    required property string text
    required property real s
    property color shadowColor: "transparent"
    property real shadowRadius: 0

    readonly property var metrics: ClassicMetrics.contextPill

    implicitWidth: label.implicitWidth + 2 * metrics.horizontalPadding * s
    implicitHeight: label.implicitHeight + 2 * metrics.verticalPadding * s

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, pill.metrics.fillOpacity)
        antialiasing: true
    }

    SceneText {
        id: label
        objectName: "contextText"
        anchors.centerIn: parent
        text: pill.text
        rounded: true
        tabularDigits: true
        weight: Font.DemiBold
        pixelSize: pill.metrics.fontSize * pill.s
        color: Qt.rgba(1, 1, 1, pill.metrics.textOpacity)
        shadowColor: pill.shadowColor
        shadowRadius: pill.shadowRadius
    }
}
