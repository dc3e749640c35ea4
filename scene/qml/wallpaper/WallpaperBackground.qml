import QtQuick
import Quorvalent.Scene

// The back-most layer: a dark gradient, the wallpaper over it (a picture, or
// a looping video), the bottom shade and, in the side layouts, the side
// shade with its blurred copy.
Item {
    id: root

    required property WallpaperImages images
    property bool sideShade: false
    // A video wallpaper's file, and its layered movie when the subject is to
    // stand in front of `middle`; empty for none.
    property string videoPath: ""
    property string layeredPath: ""
    property Component middle: null
    // The playing video's picture plane, for the glass to take its backdrop
    // from; null for a still, and where the frames come as pictures (the
    // glass then keeps the blurred poster).
    readonly property Item videoPlane: video.wanted && video.item ? video.item.picturePlane : null
    readonly property bool videoPlaying: video.item ? video.item.view.playing : false

    clip: true

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.13, 0.13, 0.13, 1) }
            GradientStop { position: 1; color: Qt.rgba(0.04, 0.04, 0.04, 1) }
        }
    }

    SceneImage {
        objectName: "picture"
        anchors.fill: parent
        image: root.images.picture
        // A video's poster feeds the side shade and, until the video draws
        // or where the glass cannot take it, the glass; and the
        // picture of an earlier still must not linger until it has loaded.
        opacity: root.images.loaded && !root.images.poster && root.videoPath === "" ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 800; easing.type: Easing.InOutQuad } }
    }

    // Made only for a video, so that a still wallpaper never starts the
    // media framework. It fades in and out like the picture, and keeps
    // playing the file it had while it fades out.
    Loader {
        id: video
        objectName: "videoLoader"
        anchors.fill: parent
        readonly property bool wanted: root.videoPath !== ""
        property string path: ""
        property string layered: ""
        Binding on path { when: video.wanted; value: root.videoPath; restoreMode: Binding.RestoreNone }
        Binding on layered { when: video.wanted; value: root.layeredPath; restoreMode: Binding.RestoreNone }
        active: wanted || opacity > 0
        opacity: wanted ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 800; easing.type: Easing.InOutQuad } }
        sourceComponent: VideoWallpaper {
            objectName: "videoWallpaper"
            path: video.path
            layered: video.layered
            middle: video.wanted ? root.middle : null
        }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.3) }
        }
    }

    Item {
        objectName: "sideShade"
        anchors.fill: parent
        opacity: root.sideShade ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }

        SceneImage {
            anchors.fill: parent
            image: root.images.sideBlur
            visible: root.images.loaded
        }
        SideShade {
            anchors.fill: parent
        }
    }
}
