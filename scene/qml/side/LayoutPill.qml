import QtQuick
import Quorvalent.Scene

// The switch between the lyrics and the queue layouts: a faint capsule with
// one capsule per layout, the shown one filled.
Item {
    id: pill

    required property SideLayoutModel model
    readonly property var sizes: model.sizes

    implicitWidth: row.implicitWidth + 2 * sizes.pillPadding
    implicitHeight: row.implicitHeight + 2 * sizes.pillPadding

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: pill.sizes.pillSpacing

        Repeater {
            model: pill.model.pillItems
            delegate: Rectangle {
                required property var modelData
                required property int index
                objectName: "pillItem_" + modelData.layout
                width: pill.sizes.pillItemWidth
                height: pill.sizes.pillItemHeight
                radius: height / 2
                color: modelData.capsuleColor
                enabled: modelData.enabled

                SceneText {
                    anchors.centerIn: parent
                    glyph: parent.modelData.glyph
                    weight: Font.DemiBold
                    pixelSize: pill.sizes.pillSymbolSize
                    color: parent.modelData.symbolColor
                }
                TapHandler {
                    onTapped: pill.model.choose(parent.index)
                }
            }
        }
    }
}
