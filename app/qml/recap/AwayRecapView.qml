import QtQuick

// The recap card: how long the user was away, a row for each session that
// waits or finished, and how many more finished or still work. A click
// anywhere on it closes it.
Rectangle {
    id: view

    required property var card
    signal dismissed()

    readonly property real pt: card.pointsPerPixel

    width: 330
    height: column.height + 12
    radius: 16
    color: card.background
    border.width: 1
    border.color: card.hairline

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: view.dismissed()
    }

    Column {
        id: column
        x: 6
        y: 6
        width: parent.width - 12
        spacing: 2

        Item {
            objectName: "header"
            width: parent.width
            height: Math.max(icon.height, heading.implicitHeight, away.implicitHeight) + 12

            Image {
                id: icon
                objectName: "icon"
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                sourceSize: Qt.size(44, 44)
                source: view.card.icon
            }

            Text {
                id: heading
                objectName: "heading"
                x: icon.x + icon.width + 8
                width: away.x - 8 - x
                anchors.verticalCenter: parent.verticalCenter
                text: view.card.heading
                color: view.card.primary
                elide: Text.ElideRight
                font.family: view.card.textFamily
                font.pointSize: 16 * view.pt
                font.weight: Font.DemiBold
            }

            Text {
                id: away
                objectName: "awayText"
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: view.card.awayText
                color: view.card.secondary
                font.family: view.card.textFamily
                font.pointSize: 11 * view.pt
                font.weight: Font.Medium
            }
        }

        Repeater {
            model: view.card.rows

            RecapRowView {
                width: column.width
                card: view.card
            }
        }

        Text {
            objectName: "moreFinished"
            visible: text.length > 0
            width: parent.width
            leftPadding: 10
            rightPadding: 10
            topPadding: 4
            bottomPadding: 4
            text: view.card.moreFinished
            color: view.card.secondary
            elide: Text.ElideRight
            font.family: view.card.textFamily
            font.pointSize: 11 * view.pt
        }

        Item {
            objectName: "divider"
            visible: view.card.stillWorking.length > 0
            width: parent.width
            height: 9

            Rectangle {
                x: 10
                y: 4
                width: parent.width - 20
                height: 1
                color: view.card.separator
                opacity: 0.6
            }
        }

        Text {
            objectName: "stillWorking"
            visible: text.length > 0
            width: parent.width
            leftPadding: 10
            rightPadding: 10
            bottomPadding: 4
            text: view.card.stillWorking
            color: view.card.secondary
            elide: Text.ElideRight
            font.family: view.card.textFamily
            font.pointSize: 11.5 * view.pt
        }
    }
}
