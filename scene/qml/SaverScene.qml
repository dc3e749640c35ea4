import QtQuick
import QtQuick.Window
import Quorvalent.Scene

// The full-screen scene: wallpaper, clocks, the subject cut-out and the cards
// of the focused session, composed as SaverSceneModel decides.
Item {
    id: scene

    required property SceneFeed feed
    property bool isPreview: false
    property bool showsClock: true
    // Runs the feed while the scene is on screen.
    property bool ownsFeed: false
    // Whether the host takes layout choices from the scene's layout pill.
    property bool layoutChoice: false
    property bool reduceTransparency: false
    property bool increasedContrast: false

    // The play/pause control of the focused session's card was pressed.
    signal toggle(string sessionId)
    // The layout pill chose a layout.
    signal layoutChosen(string layout)
    // A frame of the playing video wallpaper is on its way to the screen.
    signal videoFrame()

    readonly property SaverSceneModel model: sceneModel
    readonly property WallpaperImages wallpaper: wallpaperImages
    // What the glass surfaces cut their backdrops for.
    readonly property Item backdrop: background
    // The playing video they take their backdrops from instead, when there
    // is one they can take; null otherwise.
    readonly property Item videoBackdrop: background.videoPlane
    readonly property bool videoPlaying: background.videoPlaying
    // Where the cards go; the layouts fill it.
    default property alias cards: cardLayer.data
    // The cards' drift against burn-in, on whole pixels so that their texts
    // stay sharp; the title's copies behind the subject drift with them.
    readonly property real cardDriftX: Math.round(sceneModel.driftX * scene.Screen.devicePixelRatio) / scene.Screen.devicePixelRatio
    readonly property real cardDriftY: Math.round(sceneModel.driftY * scene.Screen.devicePixelRatio) / scene.Screen.devicePixelRatio

    clip: true

    // One layout gives way to another: the cards of the old one fade out as
    // the new one's fade in, and the side shade comes or goes with them.
    readonly property bool sideLayout: sceneModel.sideShade
    readonly property real sideShown: sideLayout ? layoutChange.progress : 1 - layoutChange.progress
    // The layout a scene opens with is there at once.
    onSideLayoutChanged: if (sceneModel.onScreen) layoutChange.restart()
    SceneTransition {
        id: layoutChange
        objectName: "layoutChange"
        motion: "layoutChange"
    }

    SaverSceneModel {
        id: sceneModel
        feed: scene.feed
        sceneWidth: scene.width
        sceneHeight: scene.height
        showsClock: scene.showsClock
        ownsFeed: scene.ownsFeed
        onScreen: scene.visible && scene.Window.window !== null && scene.Window.window.visible
    }

    // The side layouts' frame; also where the title behind the subject goes.
    SideLayoutModel {
        id: sideModel
        scene: sceneModel
        layoutChoice: scene.layoutChoice
        // Its last session stays while the side layout fades away.
        lingers: sideLayer.active
        onLayoutChosen: layout => scene.layoutChosen(layout)
    }

    WallpaperImages {
        id: wallpaperImages
        path: scene.feed.backgroundPath
        size: Qt.size(Math.round(scene.width * scene.Screen.devicePixelRatio),
                      Math.round(scene.height * scene.Screen.devicePixelRatio))
    }

    // 1 to 6 change at most once a minute. Where every frame is drawn
    // whole (OpenGL) they are drawn into a texture of their own and each
    // frame lays that one picture, instead of each of their full-screen
    // layers, under the cards; not while a video plays, which changes them
    // every frame, nor on the software renderer, which redraws only what
    // changed.
    Item {
        id: stillLayers
        objectName: "stillLayers"
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software && !background.videoPlaying

        // 1: the wallpaper with its shades. A layered video draws the clock or
        // the title that sits behind its subject between its own planes.
        WallpaperBackground {
            id: background
            objectName: "wallpaperLayer"
            onVideoFrame: scene.videoFrame()
            anchors.fill: parent
            images: wallpaperImages
            sideShade: scene.sideShown
            videoPath: sceneModel.videoWallpaper ? scene.feed.backgroundPath : ""
            layeredPath: scene.feed.layeredVideoPath
            middle: Item {
                LockClock {
                    objectName: "clockInWallpaper"
                    visible: sceneModel.clockInWallpaper
                    model: sceneModel
                }
                SideTitle {
                    objectName: "titleInWallpaper"
                    visible: sceneModel.titleInWallpaper
                    x: sceneModel.titleFrame.x + scene.cardDriftX
                    y: sceneModel.titleFrame.y + scene.cardDriftY
                    width: sceneModel.titleFrame.width
                    height: sceneModel.titleFrame.height
                    s: sceneModel.s
                    sizes: sideModel.sizes
                    text: sideTitleSource.title
                }
            }
        }

        // 2: the clock behind the subject.
        LockClock {
            objectName: "clockBehind"
            visible: sceneModel.clockBehindLayer
            model: sceneModel
        }

        // 3: the side layouts' title behind the subject, where the column reported it.
        SideTitle {
            objectName: "titleBehind"
            visible: sceneModel.titleBehindLayer
            x: sceneModel.titleFrame.x + scene.cardDriftX
            y: sceneModel.titleFrame.y + scene.cardDriftY
            width: sceneModel.titleFrame.width
            height: sceneModel.titleFrame.height
            s: sceneModel.s
            sizes: sideModel.sizes
            text: sideTitleSource.title
            PlayerColumnModel {
                id: sideTitleSource
                scene: sceneModel
            }
        }

        // 4: the subject cut out of the wallpaper, over what sits behind it; it
        // loads only while something sits there.
        SubjectCutout {
            objectName: "subjectCutout"
            anchors.fill: parent
            visible: sceneModel.subjectCutoutLayer
            path: visible ? scene.feed.cutoutPath : ""
            pixelSize: wallpaperImages.size
            images: wallpaperImages
            sideShade: scene.sideShown
        }

        // 5: the clock in front.
        LockClock {
            objectName: "clockInFront"
            visible: sceneModel.clockInFrontLayer
            model: sceneModel
        }

        // 6: the big clock at the top of the side layouts.
        LockClock {
            objectName: "sideClock"
            visible: sceneModel.sideClock === "large"
            model: sceneModel
        }
    }

    // 7: the cards, wandering slowly against burn-in; they step once a second.
    Item {
        id: cardLayer
        objectName: "cards"
        width: parent.width
        height: parent.height
        x: scene.cardDriftX
        y: scene.cardDriftY

        Loader {
            id: classicLayer
            objectName: "classicLayer"
            // The scene, by a name its layout's own `scene` does not hide.
            readonly property Item saverScene: scene
            anchors.fill: parent
            active: !scene.sideLayout || layoutChange.running
            opacity: 1 - scene.sideShown
            sourceComponent: ClassicLayout {
                scene: classicLayer.saverScene
                onToggle: sessionId => classicLayer.saverScene.toggle(sessionId)
            }
        }

        Loader {
            id: sideLayer
            objectName: "sideLayer"
            readonly property Item saverScene: scene
            anchors.fill: parent
            active: scene.sideLayout || layoutChange.running
            opacity: scene.sideShown
            sourceComponent: SideLayout {
                scene: sideLayer.saverScene
                model: sideModel
            }
        }
    }

    // 8: the small clock in the top trailing corner of the side layouts.
    CornerClock {
        objectName: "cornerClock"
        visible: sceneModel.sideClock === "corner"
        x: scene.width - sceneModel.cornerClockTrailing - width
        y: sceneModel.cornerClockTop
        sceneModel: sceneModel
        sizes: sideModel.sizes
    }
}
