import QtQuick
import Quorvalent.Scene

// A glass surface of the scene: cut from the wallpaper's blurred backdrops
// behind it, with the scene's accessibility settings. A new glass level
// glides in from the old one.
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
    levelProgress: levelChange.progress
    onLevelSwitched: levelChange.restart()

    SceneTransition {
        id: levelChange
        motion: "glassChange"
    }
}
