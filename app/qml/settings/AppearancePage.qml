import QtQuick
import QtQuick.Controls
import Quorvalent.App

// The Appearance page: the scene's layout, its wallpaper and its look. Every
// control writes through the model's appearance actions and shows the
// model's value, so the page keeps no setting of its own.
Column {
    id: page

    // The downloaded catalogue store for the background picker, or none.
    property QtObject catalog: null

    readonly property var background: AppModel.background
    readonly property string layout: background.layout || "classic"
    readonly property string glass: background.glass || "clear"
    readonly property bool ownClock: background.ownClock === true

    spacing: 28

    AppearanceCaptions {
        id: captions
        model: AppModel
    }

    SettingsSection {
        title: qsTr("Layout")

        Row {
            id: cards
            width: parent.width
            spacing: 12

            Repeater {
                model: [
                    { layout: "classic", title: qsTr("Classic") },
                    { layout: "lyrics", title: qsTr("Lyrics") },
                    { layout: "queue", title: qsTr("Playing Next") }
                ]

                delegate: LayoutCard {
                    required property var modelData
                    width: (cards.width - 2 * cards.spacing) / 3
                    layout: modelData.layout
                    title: modelData.title
                    selected: page.layout === modelData.layout
                    onClicked: AppModel.setLayout(modelData.layout)
                }
            }
        }
    }

    SettingsSection {
        objectName: "backgroundSection"
        title: qsTr("Background")
        note: captions.liveNote

        BackgroundPicker {
            width: parent.width
            catalog: page.catalog
        }
    }

    SettingsSection {
        objectName: "lookSection"
        title: qsTr("Look")

        SettingsGroup {
            SettingRow {
                title: qsTr("Glass")
                caption: qsTr("How much of the wallpaper shows through the cards.")

                SegmentedPicker {
                    objectName: "glassPicker"
                    readonly property var levels: ["clear", "balanced", "frosted"]
                    titles: [qsTr("Clear"), qsTr("Balanced"), qsTr("Frosted")]
                    currentIndex: levels.indexOf(page.glass)
                    onActivated: index => AppModel.setGlass(levels[index])
                }
            }

            FormDivider {}

            SettingRow {
                objectName: "clockRow"
                title: qsTr("Clock")
                caption: captions.clockCaption

                SegmentedPicker {
                    objectName: "clockPicker"
                    titles: [qsTr("System"), qsTr("Quorvalent")]
                    currentIndex: page.ownClock ? 1 : 0
                    onActivated: index => AppModel.setOwnClock(index === 1)
                }
            }

            FormDivider {}

            SettingRow {
                objectName: "depthRow"
                title: qsTr("Depth effect")
                caption: captions.depthCaption

                FormSwitch {
                    objectName: "depthSwitch"
                    title: qsTr("Depth effect")
                    isOn: page.background.depth !== false
                    onFlipped: on => AppModel.setDepth(on)
                }
            }
        }
    }
}
