import QtQuick
import Quorvalent.Scene

// A glass surface of the scene: cut from the wallpaper's blurred backdrops
// behind it, or over a playing video, with the video's own patch behind it
// taken as it plays; with the scene's accessibility settings. A new glass
// level glides in from the old one.
GlassSurface {
    id: surface

    // The SaverScene the surface lies in.
    required property Item scene

    backdropItem: scene.backdrop
    clearBackdrop: scene.wallpaper.clearGlass
    regularBackdrop: scene.wallpaper.regularGlass
    // A new wallpaper picture shows through the glass as it fades in.
    previousClearBackdrop: scene.wallpaper.previousClearGlass
    previousRegularBackdrop: scene.wallpaper.previousRegularGlass
    backdropProgress: scene.backdrop.pictureShown ? scene.backdrop.pictureProgress : 1
    reduceTransparency: scene.reduceTransparency
    increasedContrast: scene.increasedContrast
    liveBackdrop: videoGlass.active
    levelProgress: levelChange.progress
    onLevelSwitched: levelChange.restart()

    SceneTransition {
        id: levelChange
        motion: "glassChange"
    }

    // Under the surface's own tint.
    Loader {
        id: videoGlass
        objectName: "videoGlass"
        z: -1
        anchors.fill: parent
        active: surface.scene.videoBackdrop !== null && surface.backdropBlur > 0
        sourceComponent: VideoGlass {
            glassSurface: surface
            source: surface.scene.videoBackdrop
            playing: surface.scene.videoPlaying
        }
    }
}
