import QtQuick
import Quorvalent.Scene

// A queue row's cover: the agent's picture with a faint edge, or the
// project's gradient tile with the session's action symbol on it.
ArtworkItem {
    id: art

    required property var sizes
    // The agent's picture; empty: the tile.
    required property string picture
    property string glyph: ""

    width: sizes.artSide
    height: sizes.artSide
    source: picture
    radius: picture !== "" ? sizes.artPictureCornerRadius : sizes.artTileCornerRadius
    borderColor: picture !== "" ? Qt.rgba(1, 1, 1, 0.14) : "transparent"

    SceneText {
        anchors.centerIn: parent
        visible: art.picture === ""
        glyph: art.glyph
        pixelSize: art.sizes.artSymbolSize
        color: Qt.rgba(1, 1, 1, 0.92)
    }
}
