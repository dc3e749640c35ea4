import QtQuick
import Quorvalent.Scene

// What plays next: the other sessions in the order the rotation reaches
// them, or the focused session's recent steps when nothing else runs. A new
// order glides every row from where it stood; a new row fades in.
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
        id: rows
        model: queue.model
        delegate: QueueRow {
            width: queue.width
            sizes: queue.sizes
        }
    }

    onPositioningComplete: {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i)
            if (row)
                row.placed = true
        }
    }

    // Rows that join a list already on screen fade in.
    Connections {
        target: queue.model
        function onRowsInserted(parent, first, last) {
            for (let i = first; i <= last; ++i) {
                const row = rows.itemAt(i)
                if (row)
                    row.appear()
            }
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
