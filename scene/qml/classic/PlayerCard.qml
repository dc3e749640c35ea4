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
    // The scene's frame clock: the shimmer's date.
    required property FrameClock frames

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

        // Another session's header grows in out of a blur while the old one
        // blurs and shrinks away.
        Item {
            id: header
            objectName: "cardHeader"
            width: parent.width
            height: shown.height

            readonly property var coming: SceneMotion.replace(headerSwap.progress, true)
            readonly property var going: SceneMotion.replace(headerSwap.progress, false)

            CardHeader {
                id: shown
                width: parent.width
                s: card.s
                agentPicture: card.model.agentPicture
                agent: card.model.agent
                contextText: card.model.contextText
                title: card.model.title
                actionLine: card.model.actionLine
                actionColor: card.model.actionColor
                shadowColor: card.model.shadowColor
                shadowRadius: card.shadowRadius
                opacity: header.coming.opacity
                scale: header.coming.scale
                blur: header.coming.blur * card.s
                // A new text fades in.
                actionText.opacity: actionFade.progress
                onActionLineChanged: actionFade.restart()
                SceneTransition {
                    id: actionFade
                    duration: card.metrics.actionFadeMs
                }
            }

            CardHeader {
                id: leavingHeader
                objectName: "leavingHeader"
                width: parent.width
                leaving: true
                visible: headerSwap.running && title + agent !== ""
                s: card.s
                agentPicture: ""
                agent: ""
                contextText: ""
                title: ""
                actionLine: ""
                actionColor: "transparent"
                shadowColor: card.model.shadowColor
                shadowRadius: card.shadowRadius
                opacity: header.going.opacity
                scale: header.going.scale
                blur: header.going.blur * card.s
            }

            // Told before the model takes the new session's texts: the leaving
            // copy keeps the old ones.
            Connections {
                target: card.model
                function onSessionIdChanged() {
                    // The first session shown comes with its card.
                    if (shown.title + shown.agent === "")
                        return
                    leavingHeader.agentPicture = shown.agentPicture
                    leavingHeader.agent = shown.agent
                    leavingHeader.contextText = shown.contextText
                    leavingHeader.title = shown.title
                    leavingHeader.actionLine = shown.actionLine
                    leavingHeader.actionColor = shown.actionColor
                    headerSwap.restart()
                }
            }
            SceneTransition {
                id: headerSwap
                objectName: "cardHeaderSwap"
                motion: "cardChange"
            }
        }

        Item { width: 1; height: card.metrics.progressTopSpacing * card.s }

        ProgressRow {
            width: parent.width
            height: implicitHeight
            model: card.model
            s: card.s
            clock: card.frames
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
