import QtQuick
import QtQuick.Controls
import Quorvalent.App

// One tile of the background picker: a 116 × 72 thumbnail over its title,
// with an accent border when it is the current choice.
AbstractButton {
    id: tile

    required property string title
    property bool selected: false
    // Shown on hover, when not empty.
    property string help: ""
    default property alias thumbnail: frame.data

    objectName: "tile-" + title
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    Accessible.name: title

    ToolTip.visible: help !== "" && hovered
    ToolTip.delay: 600
    ToolTip.text: help

    contentItem: Column {
        spacing: 6

        Item {
            id: frame
            width: 116
            height: 72
            clip: true

            Rectangle {
                // drawn over the thumbnail: the border, and the corners' rounding is the thumbnail's own
                objectName: "border"
                z: 1
                anchors.fill: parent
                radius: 9
                color: "transparent"
                border.width: tile.selected ? 2.5 : 1
                border.color: tile.selected ? tile.palette.highlight
                            : FormStyle.tint(tile.palette.windowText, tile.hovered ? 0.3 : 0.12)
            }

            Rectangle {
                z: 1
                anchors.fill: parent
                anchors.margins: -2
                radius: 11
                color: "transparent"
                visible: tile.visualFocus
                border.width: 2
                border.color: FormStyle.tint(tile.palette.highlight, 0.5)
            }
        }

        Text {
            width: 116
            horizontalAlignment: Text.AlignHCenter
            text: tile.title
            font.pixelSize: FormStyle.captionSize
            font.weight: tile.selected ? Font.DemiBold : Font.Normal
            color: tile.selected ? tile.palette.windowText : FormStyle.secondary(tile.palette)
            elide: Text.ElideRight
        }
    }

    background: Item {}
}
