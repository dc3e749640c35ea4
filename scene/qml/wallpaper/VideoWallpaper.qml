import QtQuick
import QtQuick.Window
import QtMultimedia
import Quorvalent.Scene

// A muted video that loops forever and fills the item, cropped with its
// proportions kept. With a layered movie it draws three planes, back to
// front: the picture, `middle` (what sits behind the subject) and the
// subject, rebuilt from the movie's matte.
Item {
    id: root

    // The video to play when there is no layered movie.
    required property string path
    // The layered movie to play instead; empty for none.
    property string layered: ""
    // Drawn between the picture and the subject, in layered mode only.
    property Component middle: null
    readonly property VideoWallpaperView view: view
    // The picture plane once the first frame is drawn, for the glass to take
    // its backdrop from; null where the frames come as pictures.
    readonly property Item picturePlane: !software && view.fitted.width > 0 ? back : null

    // Qt Quick's software renderer draws neither a VideoOutput nor a shader;
    // the frames then come as pictures.
    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software

    // A frame is on its way to the screen: handed to the VideoOutput, or made
    // a picture.
    signal frame()

    clip: true

    function update() {
        if (root.layered !== "")
            view.load(root.layered, true);
        else
            view.load(root.path, false);
    }
    onPathChanged: update()
    onLayeredChanged: update()
    Component.onCompleted: update()
    Component.onDestruction: view.teardown()

    VideoWallpaperView {
        id: view
        objectName: "videoWallpaperView"
        videoOutput: root.software ? frames.videoSink : output
        onScreen: root.visible && root.Window.window !== null && root.Window.window.visible
        bounds: Qt.size(root.width, root.height)
        onFrameArrived: if (!root.software) root.frame()
    }

    VideoFrameImages {
        id: frames
        layered: view.isLayered
        onImagesChanged: root.frame()
    }

    // Back: the whole frame, its picture half on the fitted rectangle.
    Item {
        id: back
        objectName: "videoBack"
        anchors.fill: parent
        clip: true

        VideoOutput {
            id: output
            x: view.back.x
            y: view.back.y
            width: view.back.width
            height: view.back.height
            fillMode: VideoOutput.Stretch
            visible: !root.software
        }
        SceneImage {
            x: view.fitted.x
            y: view.fitted.y
            width: view.fitted.width
            height: view.fitted.height
            image: frames.picture
            visible: root.software
        }
    }

    Loader {
        objectName: "videoMiddle"
        anchors.fill: parent
        visible: view.isLayered
        sourceComponent: view.isLayered ? root.middle : null
    }

    // Front: the subject over the fitted rectangle.
    Item {
        objectName: "videoFront"
        anchors.fill: parent
        clip: true
        visible: view.isLayered

        ShaderEffect {
            x: view.fitted.x
            y: view.fitted.y
            width: view.fitted.width
            height: view.fitted.height
            visible: !root.software
            property variant frame: ShaderEffectSource {
                sourceItem: output
                live: true
            }
            property real seam: output.height > 0 ? 0.5 / output.height : 0
            fragmentShader: "qrc:/qt/qml/Quorvalent/Scene/qml/wallpaper/SubjectMatte.frag.qsb"
        }
        SceneImage {
            x: view.fitted.x
            y: view.fitted.y
            width: view.fitted.width
            height: view.fitted.height
            image: frames.subject
            visible: root.software
        }
    }
}
