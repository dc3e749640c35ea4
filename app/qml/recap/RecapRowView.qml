import QtQuick

// A session on the recap card: its status symbol, its title, and a line
// naming the agent, the project and what it asks or when it finished.
Item {
    id: row

    required property var modelData
    required property var card

    objectName: "row"
    implicitHeight: Math.max(38, lines.implicitHeight)
    height: implicitHeight

    Text {
        id: symbol
        objectName: "rowGlyph"
        x: 10
        width: 18
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: row.modelData.glyph
        color: row.modelData.tint
        font.family: row.card.symbolFamily
        font.pixelSize: 18
    }

    Column {
        id: lines
        x: symbol.x + symbol.width + 8
        width: row.width - x - 10
        anchors.verticalCenter: parent.verticalCenter

        Text {
            objectName: "rowTitle"
            width: parent.width
            text: row.modelData.title
            color: row.card.primary
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: row.card.textFamily
            font.pointSize: 13 * row.card.pointsPerPixel
        }

        Text {
            objectName: "rowLine"
            width: parent.width
            text: row.modelData.line
            color: row.card.secondary
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: row.card.textFamily
            font.pointSize: 10.5 * row.card.pointsPerPixel
        }
    }
}
