import QtQuick
import QtQuick.Layouts
import Quorvalent.Scene

// The card's bottom row: the stream indicator, previous, play or pause (or
// the finished session's check mark), next and the counter, spread by
// flexible spaces so the centre stays in the middle.
RowLayout {
    id: controls

    required property PlayerCardModel model
    required property real s
    property color shadowColor: "transparent"
    property real shadowRadius: 0

    readonly property var metrics: ClassicMetrics.card
    readonly property bool steps: model.previous.symbol !== undefined

    signal previous()
    signal next()
    signal toggle()

    spacing: 0
    height: metrics.controlsHeight * s

    SceneText {
        objectName: "streamIndicator"
        Layout.preferredWidth: controls.metrics.sideBoxWidth * controls.s
        Layout.alignment: Qt.AlignVCenter
        alignment: Qt.AlignHCenter
        symbol: controls.metrics.streamSymbol
        weight: Font.Medium
        pixelSize: controls.metrics.streamIndicatorSize * controls.s
        color: Qt.rgba(1, 1, 1, controls.model.streamOpacity)
        shadowColor: controls.shadowColor
        shadowRadius: controls.shadowRadius
    }
    Item { Layout.fillWidth: true }

    CardButton {
        objectName: "previousButton"
        visible: controls.steps
        control: controls.model.previous
        s: controls.s
        shadowColor: controls.shadowColor
        shadowRadius: controls.shadowRadius
        onPressed: controls.previous()
    }
    Item { Layout.fillWidth: true; visible: controls.steps }

    CardButton {
        objectName: "toggleButton"
        visible: !controls.model.checkmark
        control: controls.model.toggle
        s: controls.s
        shadowColor: controls.shadowColor
        shadowRadius: controls.shadowRadius
        onPressed: controls.toggle()
    }
    Item {
        objectName: "checkmark"
        visible: controls.model.checkmark
        implicitWidth: controls.metrics.buttonWidth * controls.s
        implicitHeight: controls.metrics.buttonHeight * controls.s
        SceneText {
            anchors.centerIn: parent
            symbol: controls.metrics.checkmarkSymbol
            pixelSize: controls.metrics.checkmarkSize * controls.s
            color: controls.metrics.checkmarkColor
            shadowColor: controls.shadowColor
            shadowRadius: controls.shadowRadius
        }
    }
    Item { Layout.fillWidth: true }

    CardButton {
        objectName: "nextButton"
        visible: controls.steps
        control: controls.model.next
        s: controls.s
        shadowColor: controls.shadowColor
        shadowRadius: controls.shadowRadius
        onPressed: controls.next()
    }
    Item { Layout.fillWidth: true; visible: controls.steps }

    SceneText {
        objectName: "counter"
        Layout.preferredWidth: controls.metrics.sideBoxWidth * controls.s
        Layout.alignment: Qt.AlignVCenter
        alignment: Qt.AlignHCenter
        text: controls.model.counter
        rounded: true
        tabularDigits: true
        weight: Font.DemiBold
        pixelSize: controls.metrics.counterFontSize * controls.s
        color: Qt.rgba(1, 1, 1, controls.metrics.counterOpacity)
        shadowColor: controls.shadowColor
        shadowRadius: controls.shadowRadius
    }
}
