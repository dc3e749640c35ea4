import QtQuick
import Quorvalent.Scene

// The wallpaper's subject, cut out and drawn over whatever the scene put
// behind it, so that the subject stands in front. Clear until its picture is
// loaded; each new picture fades in.
Item {
    id: root

    required property string path
    // The size of the decoded picture in pixels: the scene's, times the
    // screen's pixel ratio.
    required property size pixelSize
    readonly property bool loaded: cutout.loaded
    readonly property bool busy: cutout.busy

    clip: true

    SubjectCutoutImage {
        id: cutout
        path: root.path
        size: root.pixelSize
        onArrived: fadeIn.restart()
    }

    SceneImage {
        id: picture
        objectName: "cutoutPicture"
        anchors.fill: parent
        image: cutout.picture
        visible: cutout.loaded
        opacity: fadeIn.progress
    }

    SceneTransition {
        id: fadeIn
        motion: "pictureChange"
    }
}
