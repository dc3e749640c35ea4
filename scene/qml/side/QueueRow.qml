import QtQuick
import Quorvalent.Scene

// One row of the queue: a session up next with its cover and status, or
// one of the focused session's recent steps.
Column {
    id: row
    objectName: "queueRow"

    required property var sizes
    required property string title
    required property string subtitle
    required property color subtitleColor
    required property bool hasArt
    required property string picture
    required property color tileStart
    required property color tileEnd
    required property string tileGlyph
    required property string trailingGlyph
    required property color trailingColor
    required property bool divider
    required property real dividerPadding
    required property int index

    // A row whose place in the list changed glides from where it stood:
    // `glideFrom` is that place less its new one.
    property real glideFrom: 0
    readonly property real offset: glideFrom * (1 - glide.progress)
    property real stoodAt: 0
    property bool moved: false
    // Laid out by the list at least once: before that it stood nowhere.
    property bool placed: false
    onIndexChanged: {
        if (!placed)
            return
        stoodAt = y + offset
        moved = true
    }
    onYChanged: {
        if (!moved)
            return
        moved = false
        glideFrom = stoodAt - y
        glide.restart()
    }
    transform: Translate { y: row.offset }
    SceneTransition {
        id: glide
        objectName: "queueRowGlide"
        motion: "queueReorder"
    }

    // A row that joins the list fades in.
    function appear() { arrival.restart() }
    opacity: arrival.progress
    SceneTransition {
        id: arrival
        motion: "queueReorder"
    }

    Item {
        visible: row.divider
        width: row.width
        height: 1
        Rectangle {
            x: row.dividerPadding
            width: parent.width - x
            height: 1
            color: Qt.rgba(1, 1, 1, 0.12)
        }
    }

    Item {
        width: row.width
        height: Math.max(art.visible ? art.height : 0, texts.height) + 2 * row.sizes.rowVerticalPadding

        Artwork {
            id: art
            anchors.verticalCenter: parent.verticalCenter
            visible: row.hasArt
            sizes: row.sizes
            picture: row.picture
            startColor: row.tileStart
            endColor: row.tileEnd
            glyph: row.tileGlyph
        }

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            x: art.visible ? art.width + row.sizes.rowSpacing : 0
            width: trailing.x - row.sizes.rowSpacerMinimum - x
            spacing: row.sizes.rowTextSpacing

            SceneText {
                objectName: "queueRowTitle"
                width: parent.width
                text: row.title
                weight: Font.DemiBold
                pixelSize: row.sizes.rowTitleSize
                color: "white"
            }
            SceneText {
                objectName: "queueRowSubtitle"
                width: parent.width
                text: row.subtitle
                weight: Font.Medium
                pixelSize: row.sizes.rowSubtitleSize
                color: row.subtitleColor
            }
        }

        SceneText {
            id: trailing
            anchors.verticalCenter: parent.verticalCenter
            x: parent.width - width
            visible: row.trailingGlyph !== ""
            glyph: row.trailingGlyph
            weight: Font.DemiBold
            pixelSize: row.sizes.rowSymbolSize
            color: row.trailingColor
        }
    }
}
