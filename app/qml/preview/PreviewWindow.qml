import QtQuick
import QtQuick.Window
import Quorvalent.App
import Quorvalent.Scene

// The preview window: black, frameless, the scene filling it at the screen's
// shape, with the layout label floating at the top.
SceneWindow {
    id: window

    required property PreviewWindow controller
    required property real aspect

    flags: Qt.Window | Qt.FramelessWindowHint
    color: "black"

    // Keeps the screen's shape while the window is resized, by either side:
    // the side that changed leads, the width when both did (Qt tells of the
    // width first; the height then already fits).
    function keepShape(edge) {
        if (visibility !== Window.Windowed || Math.abs(width / height - aspect) <= 0.01)
            return
        const size = controller.shapedSize(width, height, aspect, edge)
        width = size.width
        height = size.height
    }
    onWidthChanged: keepShape(Qt.RightEdge)
    onHeightChanged: keepShape(Qt.BottomEdge)

    // Without a title bar or a frame, the window moves from anywhere the
    // scene does not take the press, and resizes from its own edges.
    MouseArea {
        objectName: "moveAndResize"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        cursorShape: {
            const edges = window.controller.resizeEdges(mouseX, mouseY, width, height)
            if (edges === (Qt.LeftEdge | Qt.TopEdge) || edges === (Qt.RightEdge | Qt.BottomEdge))
                return Qt.SizeFDiagCursor
            if (edges === (Qt.RightEdge | Qt.TopEdge) || edges === (Qt.LeftEdge | Qt.BottomEdge))
                return Qt.SizeBDiagCursor
            if (edges & (Qt.LeftEdge | Qt.RightEdge))
                return Qt.SizeHorCursor
            if (edges & (Qt.TopEdge | Qt.BottomEdge))
                return Qt.SizeVerCursor
            return Qt.ArrowCursor
        }
        onPressed: (mouse) => {
            const edges = window.controller.resizeEdges(mouse.x, mouse.y, width, height)
            if (edges === 0)
                window.startSystemMove()
            else
                window.startSystemResize(edges)
        }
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
