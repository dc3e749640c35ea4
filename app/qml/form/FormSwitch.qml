import QtQuick
import QtQuick.Controls

// A setting's switch that always shows its owner's value: a click only
// reports the wish, and the switch then follows what the owner says, so a
// change that failed or was refused springs back.
Switch {
    id: control

    required property bool isOn
    signal flipped(bool on)

    // The row draws the title; the switch carries it only for screen readers.
    property string title: ""

    text: ""
    // Without text the style's side padding and text spacing would hold the
    // indicator short of the trailing edge that the rows' buttons reach.
    horizontalPadding: 0
    spacing: 0
    checked: isOn
    Accessible.name: title
    onToggled: {
        const wanted = checked
        checked = Qt.binding(() => control.isOn)
        flipped(wanted)
    }
}
