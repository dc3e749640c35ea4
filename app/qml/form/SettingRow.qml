import QtQuick

// One setting: its title and optional caption on the leading side, its
// control on the trailing side, centred against the whole text block.
Item {
    id: row

    required property string title
    // An empty caption draws nothing; captionIsError only colours one that exists.
    property string caption: ""
    property bool captionIsError: false
    default property alias control: holder.data

    // Room kept between the text and the control, however long the caption.
    readonly property int minimumGap: 28
    readonly property int padding: 11

    width: parent ? parent.width : implicitWidth
    implicitWidth: texts.implicitWidth + minimumGap + holder.width
    implicitHeight: Math.max(texts.implicitHeight, holder.height) + 2 * padding

    Column {
        id: texts
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, row.width - holder.width - row.minimumGap)
        spacing: 3

        Text {
            width: parent.width
            text: row.title
            font.pixelSize: FormStyle.titleSize
            color: row.palette.windowText
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }

        FormCaption {
            objectName: "caption"
            width: parent.width
            visible: row.caption !== ""
            text: row.caption
            isError: row.captionIsError
        }
    }

    Item {
        id: holder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
