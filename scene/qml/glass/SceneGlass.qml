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
    reduceTransparency: scene.reduceTransparency
    increasedContrast: scene.increasedContrast
    levelProgress: levelChange.progress
    onLevelSwitched: levelChange.restart()

    SceneTransition {
        id: levelChange
        motion: "glassChange"
    }
}
