import QtQuick
import QtQuick.Window
import Quorvalent.App
import Quorvalent.Scene

// The preview window: black, frameless, the scene filling it at the screen's
// shape, with the layout label floating at the top.
Window {
    id: window

    required property PreviewWindow controller
    required property real aspect

    flags: Qt.Window | Qt.FramelessWindowHint
    color: "black"

    // Keeps the screen's shape while the user resizes.
    onWidthChanged: if (visibility === Window.Windowed && Math.abs(width / height - aspect) > 0.01) height = Math.round(width / aspect)

    // Moves the window from anywhere the scene does not take the press, as it
    // has no title bar.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: window.startSystemMove()
    }

    Loader {
        id: sceneLoader
        anchors.fill: parent
        active: false
        sourceComponent: SaverScene {
            feed: window.controller.feed
            isPreview: false
            showsClock: true
            ownsFeed: window.controller.showsDemo
            layoutChoice: true
            increasedContrast: window.controller.increasedContrast
            onToggle: (sessionId) => window.controller.toggle(sessionId)
            onLayoutChosen: (layout) => window.controller.chooseLayout(layout)
        }
    }

    Connections {
        target: window.controller
        // A fresh scene in place of the old one: a demo feed it owned stops.
        function onRenderRequested() {
            sceneLoader.active = false
            sceneLoader.active = true
        }
    }

    PreviewToastView {
        toast: window.controller.toast
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 18
    }
}
