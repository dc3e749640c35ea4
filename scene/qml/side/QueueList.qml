import QtQuick
import Quorvalent.Scene

// What plays next: the other sessions in the order the rotation reaches
// them, or the focused session's recent steps when nothing else runs.
Column {
    id: queue

    required property QueueListModel model
    readonly property var sizes: model.sizes

    SceneText {
        objectName: "queueHeader"
        width: queue.width
        text: queue.model.header
        weight: Font.Bold
        pixelSize: queue.sizes.headerSize
        color: "white"
    }
    Item { width: 1; height: queue.sizes.subtitleTopPadding }
    SceneText {
        objectName: "queueSubtitle"
        width: queue.width
        text: queue.model.subtitle
        weight: Font.Medium
        pixelSize: queue.sizes.subtitleSize
        color: Qt.rgba(1, 1, 1, 0.55)
    }
    Item { width: 1; height: queue.sizes.subtitleBottomPadding }

    Repeater {
        model: queue.model
        delegate: QueueRow {
            width: queue.width
            sizes: queue.sizes
        }
    }

    SceneText {
        objectName: "nothingElse"
        visible: queue.model.showsNothingElse
        width: queue.width
        text: queue.model.nothingElseText
        weight: Font.Medium
        pixelSize: queue.sizes.nothingElseSize
        color: Qt.rgba(1, 1, 1, 0.45)
    }
}
