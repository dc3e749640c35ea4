import QtQuick
import Quorvalent.Scene

// In place of the card when no session is focused: a clear glass capsule
// saying that nothing runs.
Item {
    id: pill

    required property Item scene
    required property real s

    readonly property var metrics: ClassicMetrics.emptyPill

    implicitWidth: row.implicitWidth + 2 * metrics.horizontalPadding * s
    implicitHeight: row.implicitHeight + 2 * metrics.verticalPadding * s

    // No level: the plain clear glass with the dark scheme's own tint.
    SceneGlass {
        anchors.fill: parent
        scene: pill.scene
        capsule: true
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: pill.metrics.spacing * pill.s

        SceneText {
            anchors.verticalCenter: parent.verticalCenter
            symbol: pill.metrics.symbol
            pixelSize: pill.metrics.fontSize * pill.s
            color: Qt.rgba(1, 1, 1, pill.metrics.opacity)
        }
        SceneText {
            objectName: "emptyText"
            anchors.verticalCenter: parent.verticalCenter
            text: pill.metrics.text
            rounded: true
            weight: Font.Medium
            pixelSize: pill.metrics.fontSize * pill.s
            color: Qt.rgba(1, 1, 1, pill.metrics.opacity)
        }
    }
}
