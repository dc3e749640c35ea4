import QtQuick
import Quorvalent.Scene

// The session title of the side layouts: two lines at most, bold, on a soft
// shadow. The scene draws it a second time behind the wallpaper's subject.
SceneText {
    required property real s
    required property var sizes

    wrap: true
    maximumLines: 2
    alignment: Qt.AlignLeft
    weight: Font.Bold
    pixelSize: sizes.titleSize
    color: "white"
    shadowColor: Qt.rgba(0, 0, 0, 0.35)
    shadowRadius: sizes.titleShadowRadius
    shadowOffsetY: sizes.titleShadowOffsetY
}
