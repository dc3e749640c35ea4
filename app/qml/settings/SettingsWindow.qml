import QtQuick
import QtQuick.Controls
import Quorvalent.App

// The settings window: the page switch in the header, and under it the live
// preview card over the chosen page, scrolling together.
ApplicationWindow {
    id: window

    required property SettingsWindow controller

    width: 780
    height: 860
    minimumWidth: 620
    minimumHeight: 560
    color: palette.window

    header: ToolBar {
        implicitHeight: pagePicker.implicitHeight + 16

        SegmentedPicker {
            id: pagePicker
            objectName: "pagePicker"
            anchors.centerIn: parent
            titles: [qsTr("Appearance"), qsTr("Behavior")]
            currentIndex: window.controller.page === "behavior" ? 1 : 0
            onActivated: index => window.controller.page = index === 1 ? "behavior" : "appearance"
        }
    }

    ScrollView {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn
        // Drawn from the text's colour: the style's handle nearly vanishes
        // on a dark window.
        ScrollBar.vertical.contentItem: Rectangle {
            objectName: "scrollHandle"
            implicitWidth: 6
            implicitHeight: 6
            radius: width / 2
            color: scroller.palette.windowText
            opacity: scroller.ScrollBar.vertical.pressed ? 0.55 : 0.3
        }

        Column {
            x: 28
            width: scroller.availableWidth - 56
            topPadding: 6
            bottomPadding: 32
            spacing: 28

            SettingsPreviewCard {
                width: parent.width
                controller: window.controller
            }

            Loader {
                objectName: "page"
                width: parent.width
                sourceComponent: window.controller.page === "behavior" ? behaviorPage : appearancePage
            }

            // One more gap after the page.
            Item {
                width: 1
                height: 0
            }
        }
    }

    Component {
        id: appearancePage
        AppearancePage {
            catalog: window.controller.catalog
        }
    }

    Component {
        id: behaviorPage
        BehaviorPage {}
    }
}
