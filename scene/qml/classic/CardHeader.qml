import QtQuick
import Quorvalent.Scene

// The card's header: agent picture, agent and context pill, the title and
// the action line. The card draws a second one, with the leaving session's
// texts, while another session's header takes its place.
Column {
    id: header

    required property real s
    required property string agentPicture
    required property string agent
    required property string contextText
    required property string title
    required property string actionLine
    required property color actionColor
    required property color shadowColor
    required property real shadowRadius
    // The leaving copy: its texts keep no names, so only the shown ones are found.
    property bool leaving: false
    // Blur of every text, in pixels.
    property real blur: 0

    readonly property var metrics: ClassicMetrics.card
    readonly property alias actionText: actionLineText

    transformOrigin: Item.Center

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: header.metrics.agentRowSpacing * header.s

        RoundedPicture {
            objectName: header.leaving ? "" : "agentPicture"
            anchors.verticalCenter: parent.verticalCenter
            visible: header.agentPicture !== ""
            width: header.metrics.agentIconSize * header.s
            height: width
            radius: header.metrics.agentIconRadius * header.s
            source: header.agentPicture
        }
        SceneText {
            objectName: header.leaving ? "" : "agent"
            anchors.verticalCenter: parent.verticalCenter
            text: header.agent
            weight: Font.Bold
            pixelSize: header.metrics.agentFontSize * header.s
            color: "white"
            shadowColor: header.shadowColor
            shadowRadius: header.shadowRadius
            blur: header.blur
        }
        ContextPill {
            anchors.verticalCenter: parent.verticalCenter
            visible: header.contextText !== ""
            text: header.contextText
            s: header.s
            shadowColor: header.shadowColor
            shadowRadius: header.shadowRadius
        }
    }

    Item { width: 1; height: header.metrics.titleTopSpacing * header.s }

    SceneText {
        objectName: header.leaving ? "" : "title"
        width: parent.width
        alignment: Qt.AlignHCenter
        text: header.title
        weight: Font.Bold
        pixelSize: header.metrics.titleFontSize * header.s
        color: Qt.rgba(1, 1, 1, header.metrics.titleOpacity)
        shadowColor: header.shadowColor
        shadowRadius: header.shadowRadius
        blur: header.blur
    }

    Item { width: 1; height: header.metrics.actionTopSpacing * header.s }

    SceneText {
        id: actionLineText
        objectName: header.leaving ? "" : "actionLine"
        width: parent.width
        alignment: Qt.AlignHCenter
        text: header.actionLine
        weight: Font.DemiBold
        pixelSize: header.metrics.actionFontSize * header.s
        color: header.actionColor
        shadowColor: header.shadowColor
        shadowRadius: header.shadowRadius
        blur: header.blur
    }
}
