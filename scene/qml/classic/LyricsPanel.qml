import QtQuick
import Quorvalent.Scene

// What the agent said, line by line like lyrics, on rounded glass or bare
// on the wallpaper. A new identity (the focused session) starts afresh.
Item {
    id: panel

    required property Item scene
    required property real s
    required property var lines
    required property string identity
    required property string glass
    property bool bare: false
    property real fontSize: ClassicMetrics.layout.lyricsFontSize
    property real anchorY: ClassicMetrics.layout.lyricsAnchorY
    // On screen: the panel reads on.
    property bool active: visible

    readonly property alias view: lyricsView

    // Appearing: grows a little and fades in.
    onVisibleChanged: if (visible) appearing.restart()
    ParallelAnimation {
        id: appearing
        NumberAnimation { target: panel; property: "opacity"; from: 0; to: 1; duration: 350; easing.type: Easing.OutQuad }
        NumberAnimation { target: panel; property: "scale"; from: 0.98; to: 1; duration: 350; easing.type: Easing.OutQuad }
    }

    SceneGlass {
        anchors.fill: parent
        visible: !panel.bare
        scene: panel.scene
        level: panel.glass
        radius: ClassicMetrics.lyrics.cornerRadius * panel.s
    }

    LyricsView {
        id: lyricsView
        objectName: "lyricsView"
        anchors.fill: parent
        feed: panel.scene.feed
        lines: panel.lines
        identity: panel.identity
        s: panel.s
        bare: panel.bare
        fontSize: panel.fontSize
        anchorY: panel.anchorY
        glass: panel.glass
        active: panel.active
    }
}
