import QtQuick

// The thin line between two rows of a group.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    color: FormStyle.tint(palette.windowText, 0.1)
}
