import QtQuick
import QtQuick.Controls
import Quorvalent.App
import Quorvalent.Scene

// The live preview card: a small copy of the full-screen scene at the main
// screen's shape, over a status line with the Live/Demo choice and the
// button that opens the full-size preview.
Column {
    id: card

    required property SettingsWindow controller

    objectName: "previewCard"
    spacing: 10

    Item {
        id: frameRow
        width: parent.width
        height: Math.round(Math.min(340, width / card.controller.screenAspect))

        Item {
            id: frame
            objectName: "cardFrame"
            // Whole pixels, so that the frame's corners cover the scene's exactly.
            width: Math.min(frameRow.width, Math.round(frameRow.height * card.controller.screenAspect))
            height: frameRow.height
            x: Math.round((frameRow.width - width) / 2)

            Loader {
                id: sceneLoader
                objectName: "cardScene"
                anchors.fill: parent
                sourceComponent: SaverScene {
                    feed: card.controller.feed
                    isPreview: false
                    showsClock: true
                    ownsFeed: card.controller.showsDemo
                    layoutChoice: true
                    increasedContrast: card.controller.increasedContrast
                    onToggle: sessionId => card.controller.toggle(sessionId)
                    onLayoutChosen: layout => card.controller.chooseLayout(layout)
                }
            }

            CardFrame {
                anchors.fill: parent
                radius: 14
                color: card.palette.window
                borderColor: FormStyle.tint(card.palette.windowText, 0.12)
            }

            Connections {
                target: card.controller
                // Switching between live and demo puts a fresh scene in the
                // card, which starts or stops the demo feed it owns.
                function onShowsDemoChanged() {
                    sceneLoader.active = false
                    sceneLoader.active = true
                }
            }
        }
    }

    Item {
        width: parent.width
        height: Math.max(status.implicitHeight, livePicker.height, fullScreen.implicitHeight)

        Rectangle {
            id: dot
            objectName: "statusDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 7
            height: 7
            radius: 3.5
            color: card.controller.showsDemo ? FormStyle.secondary(card.palette) : "#34c759"
        }

        Text {
            id: status
            objectName: "statusText"
            anchors.left: dot.right
            anchors.leftMargin: 10
            anchors.right: livePicker.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            text: card.controller.statusText
            font.pixelSize: 12
            color: FormStyle.secondary(card.palette)
            elide: Text.ElideRight
        }

        SegmentedPicker {
            id: livePicker
            objectName: "livePicker"
            anchors.right: fullScreen.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            small: true
            titles: [qsTr("Live"), qsTr("Demo")]
            currentIndex: card.controller.showsDemo ? 1 : 0
            onActivated: index => card.controller.chooseDemo(index === 1)
        }

        Button {
            id: fullScreen
            objectName: "fullScreen"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Full screen")
            font.pixelSize: FormStyle.captionSize
            leftPadding: 8
            rightPadding: 10
            topPadding: 4
            bottomPadding: 4
            contentItem: Row {
                spacing: 5

                SceneText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 14
                    height: 14
                    symbol: "arrow.up.left.and.arrow.down.right"
                    pixelSize: 13
                    color: fullScreen.palette.buttonText
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: fullScreen.text
                    font: fullScreen.font
                    color: fullScreen.palette.buttonText
                }
            }
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: qsTr("Open the preview at full size (F for full screen, Esc to close)")
            onClicked: card.controller.openFullScreen()
        }
    }
}
