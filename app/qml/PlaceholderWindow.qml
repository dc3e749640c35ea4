import QtQuick
import QtQuick.Window

// A plain window that says what it will hold, until that window is built.
Window {
    id: window

    required property string heading
    required property string body

    width: 560
    height: 300
    minimumWidth: 360
    minimumHeight: 200
    color: palette.window

    SystemPalette {
        id: palette
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 80
        spacing: 14

        Text {
            width: parent.width
            text: window.heading
            color: palette.windowText
            font.pixelSize: 22
            font.bold: true
            wrapMode: Text.Wrap
        }

        Text {
            width: parent.width
            text: window.body
            color: palette.windowText
            opacity: 0.8
            font.pixelSize: 14
            lineHeight: 1.2
            wrapMode: Text.Wrap
        }
    }
}
