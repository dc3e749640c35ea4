import QtQuick
import QtQuick.Layouts
import Quorvalent.Scene

// The focused session as the leading column of a music player: title and
// agent line with the status symbol, the wide progress, the transport
// controls and the line saying what the agent does.
Column {
    id: column

    required property PlayerColumnModel model
    // The scene's scale.
    required property real s
    required property real date
    // The side frame's sizes, which hold the title's.
    required property var frameSizes
    // The title is drawn behind the subject: this copy keeps its place unseen.
    property bool titleHidden: false

    readonly property var sizes: model.sizes
    readonly property color shadowColor: Qt.rgba(0, 0, 0, 0.25)
    readonly property real shadowRadius: sizes.shadowRadius
    readonly property alias title: shown.titleItem

    // The title's frame inside the column, whenever it moves or the column grows.
    signal titleFrame(rect frame)

    spacing: sizes.agentLineSpacing

    // Once the column has settled: told at once, the frame would reach the
    // scene while the title is still being laid out, and the scene's answer
    // (the title behind the subject, hidden here) would lay it out again
    // from within.
    function reportTitle() {
        Qt.callLater(column.sendTitleFrame)
    }
    function sendTitleFrame() {
        const t = shown.titleItem
        const p = t.mapToItem(column, 0, 0)
        titleFrame(Qt.rect(p.x, p.y, t.width, t.height))
    }
    onHeightChanged: reportTitle()
    onWidthChanged: reportTitle()

    // Another session's header grows in out of a blur while the old one
    // blurs and shrinks away.
    Item {
        id: header
        objectName: "columnHeader"
        width: column.width
        // The copy behind the subject follows the header wherever it moves.
        onYChanged: column.reportTitle()
        height: shown.height

        readonly property var coming: SceneMotion.replace(headerSwap.progress, true)
        readonly property var going: SceneMotion.replace(headerSwap.progress, false)

        ColumnHeader {
            id: shown
            width: parent.width
            sizes: column.sizes
            frameSizes: column.frameSizes
            title: column.model.title
            titleOpacity: column.titleHidden ? 0 : column.model.titleOpacity
            agentPicture: column.model.agentPicture
            agentLine: column.model.agentLine
            headerGlyph: column.model.headerGlyph
            headerColor: column.model.headerColor
            shadowColor: column.shadowColor
            shadowRadius: column.shadowRadius
            dimmed: column.model.symbolPulses && Math.floor(column.date) % 2 === 1
            opacity: header.coming.opacity
            scale: header.coming.scale
            blur: header.coming.blur * column.s
            onTitleMoved: column.reportTitle()
        }

        ColumnHeader {
            id: leavingHeader
            objectName: "leavingColumnHeader"
            width: parent.width
            anchors.bottom: shown.bottom
            leaving: true
            visible: headerSwap.running && title + agentLine !== ""
            sizes: column.sizes
            frameSizes: column.frameSizes
            title: ""
            titleOpacity: 1
            agentPicture: ""
            agentLine: ""
            headerGlyph: ""
            headerColor: "transparent"
            shadowColor: column.shadowColor
            shadowRadius: column.shadowRadius
            opacity: header.going.opacity
            scale: header.going.scale
            blur: header.going.blur * column.s
        }

        // Told before the model takes the new session's texts: the leaving
        // copy keeps the old ones.
        Connections {
            target: column.model
            function onSessionReplacing() {
                // The first session shown comes with its layout.
                if (shown.title + shown.agentLine === "")
                    return
                leavingHeader.title = shown.title
                leavingHeader.titleOpacity = shown.titleOpacity
                leavingHeader.agentPicture = shown.agentPicture
                leavingHeader.agentLine = shown.agentLine
                leavingHeader.headerGlyph = shown.headerGlyph
                leavingHeader.headerColor = shown.headerColor
                headerSwap.restart()
            }
        }
        SceneTransition {
            id: headerSwap
            objectName: "columnHeaderSwap"
            motion: "focusChange"
            // The title's frame is measured unscaled once the header stands still.
            onRunningChanged: if (!running) column.reportTitle()
        }
    }

    Item { width: 1; height: column.sizes.progressTopPadding - column.spacing }

    WideProgress {
        width: column.width
        model: column.model
        date: column.date
        shadowColor: column.shadowColor
        shadowRadius: column.shadowRadius
    }

    Item { width: 1; height: column.sizes.controlsTopPadding - column.spacing }

    RowLayout {
        objectName: "controls"
        width: column.width
        spacing: 0

        SceneText {
            Layout.preferredWidth: column.sizes.sideBoxWidth
            glyph: column.model.actionGlyph
            pixelSize: column.sizes.actionSymbolSize
            color: Qt.rgba(1, 1, 1, 0.6)
            shadowColor: column.shadowColor
            shadowRadius: column.shadowRadius
        }
        Item { Layout.fillWidth: true }
        SideButton {
            objectName: "previousButton"
            visible: column.model.showsSkipButtons
            Layout.preferredWidth: column.sizes.buttonWidth
            Layout.preferredHeight: column.sizes.buttonHeight
            symbol: "backward.fill"
            glyphSize: column.sizes.skipSize
            shadowColor: column.shadowColor
            shadowRadius: column.shadowRadius
            onPressed: column.model.previous()
        }
        Item { visible: column.model.showsSkipButtons; Layout.fillWidth: true }
        SideButton {
            objectName: "toggleButton"
            visible: column.model.centre === "toggle"
            Layout.preferredWidth: column.sizes.buttonWidth
            Layout.preferredHeight: column.sizes.buttonHeight
            glyph: column.model.toggleGlyph
            glyphSize: column.sizes.toggleSize
            shadowColor: column.shadowColor
            shadowRadius: column.shadowRadius
            onPressed: column.model.toggle()
        }
        Item {
            visible: column.model.centre === "checkmark"
            Layout.preferredWidth: column.sizes.buttonWidth
            Layout.preferredHeight: column.sizes.buttonHeight
            SceneText {
                objectName: "doneCheckmark"
                anchors.centerIn: parent
                symbol: "checkmark"
                weight: Font.Bold
                pixelSize: column.sizes.checkmarkSize
                color: column.model.headerColor
                shadowColor: column.shadowColor
                shadowRadius: column.shadowRadius
            }
        }
        Item { visible: column.model.showsSkipButtons; Layout.fillWidth: true }
        SideButton {
            objectName: "nextButton"
            visible: column.model.showsSkipButtons
            Layout.preferredWidth: column.sizes.buttonWidth
            Layout.preferredHeight: column.sizes.buttonHeight
            symbol: "forward.fill"
            glyphSize: column.sizes.skipSize
            shadowColor: column.shadowColor
            shadowRadius: column.shadowRadius
            onPressed: column.model.next()
        }
        Item { Layout.fillWidth: true }
        SceneText {
            objectName: "counter"
            Layout.preferredWidth: column.sizes.sideBoxWidth
            alignment: Qt.AlignRight
            text: column.model.counterText
            rounded: true
            tabularDigits: true
            weight: Font.DemiBold
            pixelSize: column.sizes.counterSize
            color: Qt.rgba(1, 1, 1, 0.6)
            shadowColor: column.shadowColor
            shadowRadius: column.shadowRadius
        }
    }

    SceneText {
        id: actionLine
        objectName: "sideActionLine"
        width: column.width
        alignment: Qt.AlignHCenter
        text: column.model.actionLine
        weight: Font.DemiBold
        pixelSize: column.sizes.actionLineSize
        color: column.model.actionLineColor
        shadowColor: column.shadowColor
        shadowRadius: column.shadowRadius
        // A new text fades in.
        opacity: actionFade.progress
        onTextChanged: actionFade.restart()
        SceneTransition {
            id: actionFade
            motion: "actionLineChange"
        }
    }
}
