import QtQuick

// A titled block of a settings page: the heading, what the page puts in it,
// and a note under it only when there is one.
Column {
    id: section

    required property string title
    // An empty note draws nothing and leaves no gap.
    property string note: ""
    default property alias content: body.data

    width: parent ? parent.width : implicitWidth
    spacing: 10

    Text {
        width: parent.width
        text: section.title
        font.pixelSize: FormStyle.titleSize
        font.weight: Font.DemiBold
        color: section.palette.windowText
        elide: Text.ElideRight
    }

    Column {
        id: body
        width: parent.width
    }

    FormCaption {
        width: parent.width
        visible: section.note !== ""
        text: section.note
    }
}
