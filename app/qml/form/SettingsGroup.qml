import QtQuick

// The rounded card that holds one or more rows, edge to edge; the page puts
// a FormDivider between two rows.
Item {
    id: group

    default property alias content: rows.data

    readonly property int inset: 14

    width: parent ? parent.width : implicitWidth
    implicitWidth: rows.implicitWidth + 2 * inset
    implicitHeight: rows.implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: FormStyle.tint(group.palette.windowText, 0.04)
        border.width: 1
        border.color: FormStyle.tint(group.palette.windowText, 0.08)
    }

    Column {
        id: rows
        x: group.inset
        width: group.width - 2 * group.inset
    }
}
