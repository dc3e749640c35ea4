import QtQuick
import QtQuick.Window
import Quorvalent.Scene

// A glass surface's backdrop over a playing video: the patch of the video
// behind the surface, taken anew 30 times a second while the video plays
// (once a second while it stands still, to follow the surface's moves),
// shrunk and blurred as the still backdrops are, and cut to the surface's
// outline. It lies under the surface, which lays its tint over it.
Item {
    id: root

    required property GlassSurface glassSurface
    // The video's picture plane.
    required property Item source
    property bool playing: true

    readonly property real dpr: Screen.devicePixelRatio
    // The blur in device pixels, and how the processor's blur works it: a
    // working texel of `shrink` pixels and three boxes of half-width `reach`.
    readonly property real blurPixels: glassSurface.backdropBlur * (source ? source.height : 0) * dpr
    readonly property real shrink: glassSurface.workingTexel(blurPixels)
    readonly property int reach: glassSurface.blurReach(blurPixels)
    // A working texel in points, and the patch in working texels: the
    // surface with a margin as wide as the blur reaches, so that its edges
    // are blurred with what lies beyond them.
    readonly property real texel: shrink / dpr
    readonly property int margin: 3 * reach + 1
    readonly property int patchWidth: Math.ceil(width / texel) + 2 * margin
    readonly property int patchHeight: Math.ceil(height / texel) + 2 * margin
    // The patch is taken at up to four times the working size and averaged
    // down through its mipmaps, so that the video's fine detail does not
    // flicker in and out of the few pixels taken.
    readonly property int oversample: Math.max(1, Math.min(4, Math.floor(shrink)))
    readonly property real cornerRadius: glassSurface.capsule ? height / 2
                                                         : Math.min(glassSurface.radius, Math.min(width, height) / 2)

    // Takes the patch behind the surface where it lies now.
    function take() {
        if (!root.source)
            return;
        taken.sourceRect = root.mapToItem(root.source, -margin * texel, -margin * texel,
                                          patchWidth * texel, patchHeight * texel);
        taken.scheduleUpdate();
    }

    onWidthChanged: Qt.callLater(take)
    onHeightChanged: Qt.callLater(take)

    Timer {
        interval: root.playing ? 33 : 1000
        running: root.visible && root.source !== null
        repeat: true
        triggeredOnStart: true
        onTriggered: root.take()
    }

    ShaderEffect {
        id: blur
        width: root.patchWidth
        height: root.patchHeight
        property variant video: ShaderEffectSource {
            id: taken
            sourceItem: root.source
            live: false
            mipmap: true
            textureSize: Qt.size(root.patchWidth * root.oversample, root.patchHeight * root.oversample)
        }
        property size texel: Qt.size(1 / root.patchWidth, 1 / root.patchHeight)
        property real reach: root.reach
        fragmentShader: "qrc:/qt/qml/Quorvalent/Scene/qml/glass/GlassBlur.frag.qsb"
    }

    ShaderEffect {
        objectName: "videoGlassBackdrop"
        anchors.fill: parent
        property variant blurred: ShaderEffectSource {
            sourceItem: blur
            hideSource: true
            textureSize: Qt.size(root.patchWidth, root.patchHeight)
        }
        property rect window: Qt.rect(root.margin / root.patchWidth, root.margin / root.patchHeight,
                                      root.width / root.texel / root.patchWidth,
                                      root.height / root.texel / root.patchHeight)
        property size size: Qt.size(root.width * root.dpr, root.height * root.dpr)
        property real radius: root.cornerRadius * root.dpr
        fragmentShader: "qrc:/qt/qml/Quorvalent/Scene/qml/glass/GlassBackdrop.frag.qsb"
    }
}
