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
        // This layout shows its last session while it fades away.
        lingers: true
        onToggleRequested: sessionId => layout.scene.toggle(sessionId)
    }

    QueueListModel {
        id: queueModel
        scene: layout.sceneModel
        lingers: true
    }

    // Steps the shimmer while it is on screen.
    FrameClock {
        id: frames
        feed: layout.sceneModel.feed
        // A playing video has the window drawn at its every frame anyway.
        ridesFrames: layout.scene.videoPlaying
        running: layout.visible && layout.sceneModel.onScreen && player.fill === "shimmer"
        // A shimmering session is working, so the column's symbol does not
        // pulse with the date: only the bar takes it.
        bandsOnly: true
    }
    Connections {
        target: layout.scene
        function onVideoFrame() { frames.frameComing() }
    }

    PlayerColumn {
        id: column
        objectName: "playerColumn"
        visible: layout.model.shown
        x: layout.model.playerX
        y: layout.model.playerBottom - height
        width: layout.model.playerWidth
        model: player
        s: layout.sceneModel.s
        frameSizes: layout.sizes
        date: player.fill === "shimmer" ? frames.date : layout.sceneModel.now
        titleHidden: layout.sceneModel.titleBehindLayer
        // A layout that fades away no longer says where the title is.
        onTitleFrame: frame => {
            if (layout.scene.sideLayout)
                layout.model.reportTitle(frame, column.height)
        }
    }

    Item {
        id: trailing
        objectName: "trailingColumn"
        visible: layout.model.shown
        x: layout.model.trailingFrame.x
        y: layout.model.trailingFrame.y
        width: layout.model.trailingFrame.width
        height: layout.model.trailingFrame.height

        // What the column shows fades out as the new content fades in: with
        // the layout's curve when the layout changed, with the focus's spring
        // when the stream turned empty or not.
        Item {
            id: content
            width: parent.width
            height: bottomRow.y - layout.sizes.bottomRowTopPadding
            clip: true

            readonly property string shown: layout.model.content
            property string previous: ""
            property string last: shown
            onShownChanged: {
                previous = last
                last = shown
                if (previous === "" || !layout.sceneModel.onScreen)
                    return
                contentChange.motion = previous === "queue" || shown === "queue" ? "layoutChange" : "focusChange"
                contentChange.restart()
            }
            function share(name) {
                const p = Math.min(1, Math.max(0, contentChange.progress))
                return name === last ? p : name === previous && contentChange.running ? 1 - p : 0
            }
            SceneTransition {
                id: contentChange
                objectName: "contentChange"
                motion: "layoutChange"
            }

            QueueList {
                objectName: "queueList"
                opacity: content.share("queue")
                visible: opacity > 0
                width: parent.width
                model: queueModel
            }

            LyricsPanel {
                objectName: "sideLyrics"
                anchors.fill: parent
                opacity: content.share("lyrics")
                visible: opacity > 0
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
                opacity: content.share("narration")
                visible: opacity > 0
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
