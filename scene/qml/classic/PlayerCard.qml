import QtQuick
import Quorvalent.Scene

// The focused session's card: agent and context, title, action line,
// progress row and transport controls on rounded glass; while the session
// waits, a breathing border in the waiting colour.
Item {
    id: card

    required property Item scene
    required property PlayerCardModel model
    required property real s
    required property string glass
    // The scene's frame clock: the shimmer's and the border's date.
    required property real frameDate

    signal previous()
    signal next()
    signal toggle()

    readonly property var metrics: ClassicMetrics.card
    readonly property real shadowRadius: metrics.shadowRadius * s

    width: metrics.width * s
    implicitHeight: content.height + (metrics.topMargin + metrics.bottomMargin) * s
    height: implicitHeight

    SceneGlass {
        anchors.fill: parent
        scene: card.scene
        level: card.glass
        radius: card.metrics.cornerRadius * card.s
    }

    Column {
        id: content
        x: card.metrics.horizontalMargin * card.s
        y: card.metrics.topMargin * card.s
        width: card.width - 2 * x

        Column {
            id: header
            width: parent.width
            transformOrigin: Item.Center

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: card.metrics.agentRowSpacing * card.s

                SceneText {
                    objectName: "agent"
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.model.agent
                    weight: Font.Bold
                    pixelSize: card.metrics.agentFontSize * card.s
                    color: "white"
                    shadowColor: card.model.shadowColor
                    shadowRadius: card.shadowRadius
                }
                ContextPill {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.model.contextText !== ""
                    text: card.model.contextText
                    s: card.s
                    shadowColor: card.model.shadowColor
                    shadowRadius: card.shadowRadius
                }
            }

            Item { width: 1; height: card.metrics.titleTopSpacing * card.s }

            SceneText {
                objectName: "title"
                width: parent.width
                alignment: Qt.AlignHCenter
                text: card.model.title
                weight: Font.Bold
                pixelSize: card.metrics.titleFontSize * card.s
                color: Qt.rgba(1, 1, 1, card.metrics.titleOpacity)
                shadowColor: card.model.shadowColor
                shadowRadius: card.shadowRadius
            }

            Item { width: 1; height: card.metrics.actionTopSpacing * card.s }

            SceneText {
                id: actionLine
                objectName: "actionLine"
                width: parent.width
                alignment: Qt.AlignHCenter
                text: card.model.actionLine
                weight: Font.DemiBold
                pixelSize: card.metrics.actionFontSize * card.s
                color: card.model.actionColor
                shadowColor: card.model.shadowColor
                shadowRadius: card.shadowRadius
                // A new text fades in.
                onTextChanged: actionFade.restart()
                NumberAnimation {
                    id: actionFade
                    target: actionLine
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: card.metrics.actionFadeMs
                    easing.type: Easing.InOutQuad
                }
            }

            // Another session's header grows in, the old one gone.
            Connections {
                target: card.model
                function onSessionIdChanged() { headerSwap.restart() }
            }
            ParallelAnimation {
                id: headerSwap
                NumberAnimation { target: header; property: "opacity"; from: 0; to: 1; duration: 350; easing.type: Easing.OutQuad }
                NumberAnimation { target: header; property: "scale"; from: 0.94; to: 1; duration: 350; easing.type: Easing.OutQuad }
            }
        }

        Item { width: 1; height: card.metrics.progressTopSpacing * card.s }

        ProgressRow {
            width: parent.width
            height: implicitHeight
            model: card.model
            s: card.s
            date: card.frameDate
            shadowColor: card.model.shadowColor
            shadowRadius: card.shadowRadius
        }

        Item { width: 1; height: card.metrics.controlsTopSpacing * card.s }

        TransportControls {
            width: parent.width
            model: card.model
            s: card.s
            shadowColor: card.model.shadowColor
            shadowRadius: card.shadowRadius
            onPrevious: card.previous()
            onNext: card.next()
            onToggle: card.toggle()
        }
    }

    WaitingBorder {
        objectName: "waitingBorder"
        anchors.fill: parent
        visible: card.model.waiting
        model: card.model
        s: card.s
        radius: card.metrics.cornerRadius * card.s
    }
}
