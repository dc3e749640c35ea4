import QtQuick
import QtQuick.Layouts
import Quorvalent.Scene

// The focused session as the leading column of a music player: title and
// agent line with the status symbol, the wide progress, the transport
// controls and the line saying what the agent does.
Column {
    id: column

    required property PlayerColumnModel model
    required property real date
    // The side frame's sizes, which hold the title's.
    required property var frameSizes
    // The title is drawn behind the subject: this copy keeps its place unseen.
    property bool titleHidden: false

    readonly property var sizes: model.sizes
    readonly property color shadowColor: Qt.rgba(0, 0, 0, 0.25)
    readonly property real shadowRadius: sizes.shadowRadius
    readonly property alias title: title

    // The title's frame inside the column, whenever it moves or the column grows.
    signal titleFrame(rect frame)

    spacing: sizes.agentLineSpacing

    function reportTitle() {
        const p = title.mapToItem(column, 0, 0)
        titleFrame(Qt.rect(p.x, p.y, title.width, title.height))
    }
    onHeightChanged: reportTitle()
    onWidthChanged: reportTitle()

    Item {
        id: header
        width: column.width
        // Another session's header slides in; the copy behind the subject follows.
        onYChanged: column.reportTitle()
        height: Math.max(titleStack.height, symbol.height + column.sizes.statusSymbolBottomPadding)

        Column {
            id: titleStack
            anchors.bottom: parent.bottom
            width: parent.width - symbol.width - column.sizes.headerSpacing
            // A one-line title sits lower, on the status symbol's baseline.
            onYChanged: column.reportTitle()
            spacing: column.sizes.titleStackSpacing

            SideTitle {
                id: title
                objectName: "sideTitle"
                width: parent.width
                height: implicitHeight
                s: 1
                sizes: column.frameSizes
                text: column.model.title
                opacity: column.titleHidden ? 0 : column.model.titleOpacity
                onYChanged: column.reportTitle()
                onHeightChanged: column.reportTitle()
            }

            Row {
                width: parent.width
                spacing: column.sizes.agentLineSpacing

                ArtworkItem {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: column.model.agentPicture !== ""
                    width: column.sizes.agentPictureSide
                    height: width
                    radius: column.sizes.agentPictureCornerRadius
                    source: column.model.agentPicture
                }
                SceneText {
                    objectName: "agentLine"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (column.model.agentPicture !== "" ? column.sizes.agentPictureSide + parent.spacing : 0)
                    text: column.model.agentLine
                    weight: Font.Medium
                    pixelSize: column.sizes.agentLineSize
                    color: Qt.rgba(1, 1, 1, 0.62)
                    shadowColor: column.shadowColor
                    shadowRadius: column.shadowRadius
                }
            }
        }

        SceneText {
            id: symbol
            objectName: "statusSymbol"
            x: parent.width - width
            y: parent.height - height - column.sizes.statusSymbolBottomPadding
            glyph: column.model.headerGlyph
            pixelSize: column.sizes.statusSymbolSize
            color: column.model.headerColor
            shadowColor: column.shadowColor
            shadowRadius: column.shadowRadius
            // A waiting session's symbol pulses with the scene's one-second step.
            opacity: column.model.symbolPulses && Math.floor(column.date) % 2 === 1 ? 0.45 : 1
            Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.InOutQuad } }
        }

        // Another session's header comes up into place.
        Connections {
            target: column.model
            function onSessionIdChanged() { headerSwap.restart() }
        }
        ParallelAnimation {
            id: headerSwap
            NumberAnimation { target: header; property: "opacity"; from: 0; to: 1; duration: 350; easing.type: Easing.OutQuad }
            NumberAnimation { target: header; property: "y"; from: 8; to: 0; duration: 350; easing.type: Easing.OutQuad }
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
        onTextChanged: actionFade.restart()
        NumberAnimation {
            id: actionFade
            target: actionLine
            property: "opacity"
            from: 0
            to: 1
            duration: 400
            easing.type: Easing.InOutQuad
        }
    }
}
