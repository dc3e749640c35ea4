import QtQuick
import Quorvalent.Scene

// The player column's header row: the title over the agent line, and the
// status symbol. The column draws a second one, with the leaving session's
// texts, while another session's header takes its place.
Item {
    id: header

    required property var sizes
    // The side frame's sizes, which hold the title's.
    required property var frameSizes
    required property string title
    required property real titleOpacity
    required property string agentPicture
    required property string agentLine
    required property string headerGlyph
    required property color headerColor
    required property color shadowColor
    required property real shadowRadius
    // The status symbol stands dimmed, at this second of its pulse.
    property bool dimmed: false
    // The leaving copy: its texts keep no names, so only the shown ones are found.
    property bool leaving: false
    // Blur of every text, in pixels.
    property real blur: 0

    readonly property alias titleItem: titleText

    // The title moved or grew inside the header.
    signal titleMoved()

    height: Math.max(titleStack.height, symbol.height + sizes.statusSymbolBottomPadding)

    Column {
        id: titleStack
        anchors.bottom: parent.bottom
        width: parent.width - symbol.width - header.sizes.headerSpacing
        // A one-line title sits lower, on the status symbol's baseline.
        onYChanged: header.titleMoved()
        spacing: header.sizes.titleStackSpacing

        SideTitle {
            id: titleText
            objectName: header.leaving ? "" : "sideTitle"
            width: parent.width
            height: implicitHeight
            s: 1
            sizes: header.frameSizes
            text: header.title
            opacity: header.titleOpacity
            blur: header.blur
            onYChanged: header.titleMoved()
            onHeightChanged: header.titleMoved()
        }

        Row {
            width: parent.width
            spacing: header.sizes.agentLineSpacing

            ArtworkItem {
                anchors.verticalCenter: parent.verticalCenter
                visible: header.agentPicture !== ""
                width: header.sizes.agentPictureSide
                height: width
                radius: header.sizes.agentPictureCornerRadius
                source: header.agentPicture
            }
            SceneText {
                objectName: header.leaving ? "" : "agentLine"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (header.agentPicture !== "" ? header.sizes.agentPictureSide + parent.spacing : 0)
                text: header.agentLine
                weight: Font.Medium
                pixelSize: header.sizes.agentLineSize
                color: Qt.rgba(1, 1, 1, 0.62)
                shadowColor: header.shadowColor
                shadowRadius: header.shadowRadius
                blur: header.blur
            }
        }
    }

    SceneText {
        id: symbol
        objectName: header.leaving ? "" : "statusSymbol"
        x: parent.width - width
        y: parent.height - height - header.sizes.statusSymbolBottomPadding
        glyph: header.headerGlyph
        pixelSize: header.sizes.statusSymbolSize
        color: header.headerColor
        shadowColor: header.shadowColor
        shadowRadius: header.shadowRadius
        blur: header.blur
        // A waiting session's symbol pulses with the scene's one-second step.
        readonly property real dimmedOpacity: 0.45
        opacity: header.dimmed ? 1 - (1 - dimmedOpacity) * pulse.progress : dimmedOpacity + (1 - dimmedOpacity) * pulse.progress
        SceneTransition {
            id: pulse
            duration: 450
        }
        Connections {
            target: header
            function onDimmedChanged() { pulse.restart() }
        }
    }
}
