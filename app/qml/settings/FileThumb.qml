import QtQuick
import Quorvalent.App
import Quorvalent.Scene

// A local file's thumbnail on a faint placeholder, with a symbol while there
// is no thumbnail to show.
Item {
    id: thumb

    property string path: ""
    property bool fromCatalog: false
    // The symbol shown without a thumbnail; none for an empty placeholder.
    property string fallback: ""

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        radius: 9
        color: FormStyle.tint(thumb.palette.windowText, 0.08)
    }

    SceneText {
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: !view.loaded && thumb.fallback !== ""
        symbol: thumb.fallback
        pixelSize: 18
        color: FormStyle.secondary(thumb.palette)
    }

    ThumbnailView {
        id: view
        objectName: "thumbnail"
        anchors.fill: parent
        radius: 9
        path: thumb.path
        fromCatalog: thumb.fromCatalog
    }
}
