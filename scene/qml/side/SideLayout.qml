import QtQuick
import Quorvalent.Scene

// The lyrics and queue layouts: the focused session's player column on the
// leading side; on the trailing side what the agent says or the queue, over
// today's usage and the layout pill.
Item {
    id: layout

    // The SaverScene the layout lies in.
    required property Item scene
    required property SideLayoutModel model
    readonly property SaverSceneModel sceneModel: scene.model
    readonly property var sizes: model.sizes

    PlayerColumnModel {
        id: player
        scene: layout.sceneModel
        onToggleRequested: sessionId => layout.scene.toggle(sessionId)
    }

    QueueListModel {
        id: queueModel
        scene: layout.sceneModel
    }

    // Steps the shimmer while it is on screen.
    FrameClock {
        id: frames
        feed: layout.sceneModel.feed
        running: layout.visible && layout.sceneModel.onScreen && player.fill === "shimmer"
    }

    PlayerColumn {
        id: column
        objectName: "playerColumn"
        visible: layout.model.shown
        x: layout.model.playerX
        y: layout.model.playerBottom - height
        width: layout.model.playerWidth
        model: player
        frameSizes: layout.sizes
        date: player.fill === "shimmer" ? frames.date : layout.sceneModel.now
        titleHidden: layout.sceneModel.titleBehindLayer
        onTitleFrame: frame => layout.model.reportTitle(frame, column.height)
    }

    Item {
        id: trailing
        objectName: "trailingColumn"
        visible: layout.model.shown
        x: layout.model.trailingFrame.x
        y: layout.model.trailingFrame.y
        width: layout.model.trailingFrame.width
        height: layout.model.trailingFrame.height

        Item {
            id: content
            width: parent.width
            height: bottomRow.y - layout.sizes.bottomRowTopPadding
            clip: true

            QueueList {
                objectName: "queueList"
                visible: layout.model.content === "queue"
                width: parent.width
                model: queueModel
            }

            LyricsPanel {
                objectName: "sideLyrics"
                anchors.fill: parent
                visible: layout.model.content === "lyrics"
                scene: layout.scene
                s: layout.sceneModel.s
                lines: layout.model.streamLines
                identity: layout.model.sessionId
                glass: layout.model.glass
                bare: true
                fontSize: layout.sizes.lyricsSize / layout.sceneModel.s
                anchorY: layout.model.lyricsAnchor
                active: visible && layout.sceneModel.onScreen
            }

            SceneText {
                objectName: "narration"
                visible: layout.model.content === "narration"
                width: parent.width
                wrap: true
                text: layout.model.narrationText
                weight: Font.Bold
                pixelSize: layout.sizes.lyricsSize
                color: Qt.rgba(1, 1, 1, 0.4)
            }
        }

        Item {
            id: bottomRow
            width: parent.width
            height: pill.implicitHeight
            y: parent.height - height

            SceneText {
                objectName: "usage"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, pill.x - 8 * layout.sceneModel.s)
                visible: text !== ""
                text: layout.model.usageText
                weight: Font.DemiBold
                pixelSize: layout.sizes.usageSize
                color: Qt.rgba(1, 1, 1, 0.55)
                shadowColor: Qt.rgba(0, 0, 0, 0.3)
                shadowRadius: layout.sizes.usageShadowRadius
            }

            LayoutPill {
                id: pill
                objectName: "layoutPill"
                x: parent.width - width
                width: implicitWidth
                height: implicitHeight
                model: layout.model
            }
        }
    }
}
