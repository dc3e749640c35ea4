import QtQuick
import Quorvalent.Scene

// The back-most layer: a dark gradient, the wallpaper over it (a picture, or
// a looping video), the bottom shade and, in the side layouts, the side
// shade with its blurred copy.
Item {
    id: root

    required property WallpaperImages images
    // How much of the side shade shows, 0 to 1: the scene fades it with its layout.
    property real sideShade: 0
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
    // A frame of the video is on its way to the screen.
    signal videoFrame()

    clip: true

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0.13, 0.13, 0.13, 1) }
            GradientStop { position: 1; color: Qt.rgba(0.04, 0.04, 0.04, 1) }
        }
    }

    // A still picture that replaces another fades in over it; one that goes
    // fades out. A video's poster feeds the glass and the side shade only,
    // and the picture of an earlier still must not linger until it has loaded.
    readonly property bool pictureShown: images.loaded && !images.poster && videoPath === ""
    readonly property real pictureProgress: Math.min(1, Math.max(0, pictureChange.progress))
    onPictureShownChanged: pictureChange.restart()
    Connections {
        target: root.images
        function onImagesChanged() {
            if (!root.images.poster)
                pictureChange.restart()
        }
    }
    SceneTransition {
        id: pictureChange
        objectName: "pictureChange"
        motion: "pictureChange"
        onRunningChanged: if (!running) root.images.forgetPrevious()
    }

    SceneImage {
        objectName: "leavingPicture"
        anchors.fill: parent
        image: root.images.previousPicture
        opacity: root.pictureShown ? 1 : 1 - root.pictureProgress
        visible: pictureChange.running && root.images.hasPrevious
    }

    SceneImage {
        objectName: "picture"
        anchors.fill: parent
        image: root.images.picture
        // A video takes the wallpaper's place at once; its poster feeds the
        // side shade and, until the video draws or where the glass cannot
        // take it, the glass.
        opacity: root.pictureShown ? root.pictureProgress : 0
        visible: opacity > 0 && root.images.loaded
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
        opacity: wanted ? videoChange.progress : 1 - videoChange.progress
        onWantedChanged: videoChange.restart()
        SceneTransition {
            id: videoChange
            motion: "pictureChange"
        }
        sourceComponent: VideoWallpaper {
            objectName: "videoWallpaper"
            onFrame: root.videoFrame()
            path: video.path
            layered: video.layered
            middle: video.wanted ? root.middle : null
        }
    }

    // The bottom shade is clear down to the middle, where drawing it changes
    // no pixel: it is clipped to a few lines above the middle, so that a
    // frame changing only the upper half (the lyrics' glide) does not fill
    // it again. The shade itself still spans the whole scene, so that each
    // pixel it covers takes the same level as before.
    Item {
        id: bottomHalf
        objectName: "bottomShade"
        y: Math.max(0, Math.floor(parent.height / 2) - 8)
        width: parent.width
        height: parent.height - y
        clip: true

        Rectangle {
            y: -bottomHalf.y
            width: root.width
            height: root.height
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.5; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.3) }
            }
        }
    }

    Item {
        objectName: "sideShade"
        anchors.fill: parent
        opacity: root.sideShade
        visible: opacity > 0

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
