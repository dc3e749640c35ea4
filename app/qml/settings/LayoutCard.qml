import QtQuick
import QtQuick.Controls
import Quorvalent.App

// A selectable card of one layout: its miniature over its name, an accent
// border when it is the current layout, a faint tint under the pointer.
AbstractButton {
    id: card

    required property string layout
    required property string title
    required property bool selected

    objectName: "layoutCard-" + layout
    padding: 8
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    checkable: false
    checked: selected
    Accessible.name: title

    contentItem: Column {
        spacing: 8

        LayoutSketch {
            objectName: "sketch"
            width: parent.width
            height: Math.round(width / 1.6)
            layout: card.layout
            radius: 8
        }

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.title
            font.pixelSize: FormStyle.titleSize
            font.weight: card.selected ? Font.DemiBold : Font.Normal
            color: card.selected ? card.palette.windowText : FormStyle.secondary(card.palette)
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        radius: 12
        color: card.hovered && !card.selected ? FormStyle.tint(card.palette.windowText, 0.05) : "transparent"
        border.width: card.selected ? 2 : 1
        border.color: card.selected ? card.palette.highlight : FormStyle.tint(card.palette.windowText, 0.12)

        Rectangle {
            // keyboard focus
            anchors.fill: parent
            anchors.margins: -3
            radius: 15
            color: "transparent"
            visible: card.visualFocus
            border.width: 2
            border.color: FormStyle.tint(card.palette.highlight, 0.5)
        }
    }
}
