import QtQuick
import Quorvalent.Scene

// The scene's default arrangement: the focused session's lyrics panel over
// its player card, low on the screen, with the footer under them; the empty
// pill when nothing is focused. Raised, without its footer, while the
// password field needs the bottom of the screen.
Item {
    id: layout

    // The SaverScene the layout lies in.
    required property Item scene
    readonly property SaverSceneModel sceneModel: scene.model
    readonly property real s: sceneModel.s
    readonly property ClassicLayoutModel model: classic
    readonly property var metrics: ClassicMetrics.layout

    // The play/pause button of the focused session's card.
    signal toggle(string sessionId)

    ClassicLayoutModel {
        id: classic
        scene: layout.sceneModel
        stackHeight: stack.height
        footerHeight: footer.implicitHeight
    }

    // Steps the shimmer and the waiting border while either is on screen.
    FrameClock {
        id: frames
        objectName: "frameClock"
        feed: layout.sceneModel.feed
        // A playing video has the window drawn at its every frame anyway.
        ridesFrames: layout.scene.videoPlaying
        running: layout.visible && layout.sceneModel.onScreen && card.visible
                 && (classic.card.fill === "shimmer" || classic.card.waiting)
        // The border takes every step; the bands leave some out.
        bandsOnly: !classic.card.waiting
    }
    Connections {
        target: layout.scene
        function onVideoFrame() { frames.frameComing() }
    }

    // The waiting border breathes with the same clock. Only a waiting card
    // takes the date: a shimmering one would be told it on every frame for
    // a border it does not show. Nor is the value worked out again at every
    // step of the shimmer: it reads the clock only while the card waits.
    Binding {
        target: classic.card
        property: "frameDate"
        value: classic.card.waiting ? frames.date : classic.card.frameDate
        when: classic.card.waiting
        restoreMode: Binding.RestoreNone
    }

    Column {
        id: stack
        objectName: "classicStack"
        x: Math.round((layout.width - width) / 2)
        y: Math.round(classic.stackTop)

        LyricsPanel {
            id: lyrics
            objectName: "lyricsPanel"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: classic.hasSession && classic.showsLyrics
            width: layout.metrics.lyricsWidth * layout.s
            height: classic.lyricsHeight * layout.s
            scene: layout.scene
            s: layout.s
            lines: classic.streamLines
            identity: classic.sessionId
            glass: classic.glass
            active: visible && layout.sceneModel.onScreen
        }
        Item {
            visible: lyrics.visible
            width: 1
            height: layout.metrics.lyricsBottomPadding * layout.s
        }

        PlayerCard {
            id: card
            objectName: "playerCard"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: classic.hasSession
            scene: layout.scene
            model: classic.card
            s: layout.s
            glass: classic.glass
            frames: frames
            onPrevious: classic.previous()
            onNext: classic.next()
            onToggle: layout.toggle(classic.card.sessionId)
        }

        EmptyPill {
            objectName: "emptyPill"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !classic.hasSession
            scene: layout.scene
            s: layout.s
        }
    }

    SceneText {
        id: footer
        objectName: "footer"
        visible: classic.showsFooter
        y: Math.round(classic.footerTop)
        width: layout.width
        alignment: Qt.AlignHCenter
        text: classic.footer
        weight: Font.Medium
        pixelSize: layout.metrics.footerFontSize * layout.s
        color: Qt.rgba(1, 1, 1, layout.metrics.footerOpacity)
    }
}
