import QtQuick
import Quorvalent.App

// The layout's name in a dark capsule, shown for a moment after a change.
Item {
    id: view

    required property PreviewToast toast

    implicitWidth: label.implicitWidth + 28
    implicitHeight: label.implicitHeight + 14
    opacity: toast.text.length > 0 ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutQuad } }

    // Keeps the last label while it fades out.
    property string shown: ""
    Connections {
        target: view.toast
        function onTextChanged() { if (view.toast.text.length > 0) view.shown = view.toast.text }
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.6)
    }

    Text {
        id: label
        objectName: "toastText"
        anchors.centerIn: parent
        text: view.shown
        color: "white"
        font.family: "Inter"
        font.pixelSize: 13
        font.weight: Font.Medium
    }
}
