import QtQuick
import Quorvalent.Scene

// The wallpaper's subject, cut out and drawn over whatever the scene put
// behind it, so that the subject stands in front. Where it lies it is the
// wallpaper itself, shades and all: it hides what sits behind it and
// elsewhere changes nothing. Clear until its picture is made, which takes
// the wallpaper's picture too; each new picture fades in.
Item {
    id: root

    required property string path
    // The size of the decoded picture in pixels: the scene's, times the
    // screen's pixel ratio.
    required property size pixelSize
    required property WallpaperImages images
    // How much of the wallpaper's side shade shows, 0 to 1, as the
    // wallpaper is given it.
    property real sideShade: 0
    readonly property bool loaded: cutout.loaded
    readonly property bool busy: cutout.busy

    clip: true

    SubjectCutoutImage {
        id: cutout
        path: root.path
        size: root.pixelSize
        wallpaper: root.images
        onArrived: fadeIn.restart()
    }

    Item {
        anchors.fill: parent
        visible: cutout.loaded
        opacity: fadeIn.progress

        // While the side shade comes or goes, the subject under it shows
        // over the subject without it as much as the wallpaper shows the
        // shade; at rest only one of them is drawn.
        SceneImage {
            objectName: "cutoutPicture"
            anchors.fill: parent
            image: cutout.picture
            visible: root.sideShade < 1
        }
        SceneImage {
            objectName: "cutoutSidePicture"
            anchors.fill: parent
            image: cutout.sidePicture
            opacity: root.sideShade
            visible: opacity > 0
        }
    }

    SceneTransition {
        id: fadeIn
        motion: "pictureChange"
    }
}
