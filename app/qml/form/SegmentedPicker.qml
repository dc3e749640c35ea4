import QtQuick
import QtQuick.Controls

// A row of joined segments of which one is chosen: the page switch, the
// Live/Demo choice and the pickers of the settings rows. It only reports a
// click; the owner decides what is chosen, so the segments always show the
// model's value.
Rectangle {
    id: picker

    required property var titles
    property int currentIndex: -1
    property bool small: false
    signal activated(int index)

    readonly property int segmentHeight: small ? 22 : 26
    readonly property int segmentPadding: small ? 9 : 12

    implicitWidth: segments.implicitWidth + 2
    implicitHeight: segmentHeight + 2
    width: implicitWidth
    height: implicitHeight
    radius: 6
    color: palette.button
    border.width: 1
    border.color: FormStyle.tint(palette.windowText, 0.22)
    Accessible.role: Accessible.PageTabList

    Row {
        id: segments
        x: 1
        y: 1

        Repeater {
            model: picker.titles

            delegate: AbstractButton {
                id: segment

                required property int index
                required property string modelData
                readonly property bool chosen: index === picker.currentIndex

                objectName: "segment-" + modelData
                text: modelData
                checked: chosen
                height: picker.segmentHeight
                implicitWidth: label.implicitWidth + 2 * picker.segmentPadding
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.PageTab
                onClicked: picker.activated(index)

                background: Rectangle {
                    radius: picker.radius - 1
                    color: segment.chosen ? picker.palette.highlight
                                          : segment.down ? FormStyle.tint(picker.palette.windowText, 0.12)
                                          : segment.hovered ? FormStyle.tint(picker.palette.windowText, 0.06)
                                          : "transparent"
                    border.width: segment.visualFocus ? 2 : 0
                    border.color: picker.palette.highlight

                    Rectangle {
                        // the separator before every segment but the first, hidden beside the chosen one
                        visible: segment.index > 0 && !segment.chosen
                                 && segment.index - 1 !== picker.currentIndex
                        width: 1
                        height: parent.height - 8
                        anchors.verticalCenter: parent.verticalCenter
                        color: FormStyle.tint(picker.palette.windowText, 0.18)
                    }
                }

                contentItem: Text {
                    id: label
                    text: segment.text
                    font.pixelSize: picker.small ? FormStyle.captionSize : FormStyle.controlSize
                    font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                    color: segment.chosen ? picker.palette.highlightedText : picker.palette.buttonText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
