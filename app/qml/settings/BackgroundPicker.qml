import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Quorvalent.App
import Quorvalent.Scene

// The background picker: a strip of tiles for the desktop picture, the daily
// picture, the user's own file, plain black, every catalogue picture and a
// tile that opens a file chooser. It only reads the model and hands clicks to
// its appearance actions; a file that cannot be used shows its reason in red.
Column {
    id: picker

    // The downloaded catalogue store, or none.
    property QtObject catalog: null

    objectName: "backgroundPicker"
    spacing: 8

    // The file the user chose; a reason shows under the strip when it cannot be used.
    function useFile(url) {
        AppModel.useChosenFile(url.toString())
    }

    BackgroundChoices {
        id: choices
        model: AppModel
        catalog: picker.catalog
    }

    // Catalogue tiles are made only as they scroll into view: a catalogue may
    // list a thousand pictures.
    ListView {
        id: strip
        objectName: "backgroundStrip"
        width: parent.width
        height: (headerItem ? headerItem.height : 0) + 4
        orientation: ListView.Horizontal
        leftMargin: 2
        rightMargin: 2
        topMargin: 2
        spacing: 12
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 4 * (116 + 12)
        clip: true
        model: choices.items

        // A mouse's wheel turns vertically: it moves the strip sideways, so
        // that its far end is in reach without dragging. Where the strip has
        // nothing more to show that way, the page scrolls instead.
        WheelHandler {
            objectName: "stripWheel"
            orientation: Qt.Vertical
            onWheel: (event) => {
                const least = strip.originX - strip.leftMargin
                const most = strip.originX + strip.contentWidth + strip.rightMargin - strip.width
                const next = Math.max(least, Math.min(most, strip.contentX - event.angleDelta.y))
                event.accepted = next !== strip.contentX
                strip.contentX = next
            }
        }

        header: Row {
            spacing: 12
            rightPadding: 12

            BackgroundTile {
                title: qsTr("Desktop")
                selected: choices.mode === "desktop"
                onClicked: AppModel.setBackground("desktop")
                FileThumb {
                    path: choices.desktopPath
                    fallback: "menubar.dock.rectangle"
                }
            }

            BackgroundTile {
                visible: choices.showsDaily
                title: qsTr("Daily")
                selected: visible && choices.mode === "daily"
                onClicked: AppModel.setBackground("daily")
                FileThumb {
                    path: choices.dailyPath
                    fallback: "calendar"
                }
                // the calendar badge: a 10-point symbol with 4 points of room
                // around it, 4 points in from the corner
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 4
                    width: 18
                    height: 18
                    radius: 9
                    color: Qt.rgba(0, 0, 0, 0.45)

                    SceneText {
                        anchors.centerIn: parent
                        symbol: "calendar"
                        pixelSize: 10
                        weight: Font.DemiBold
                        color: "white"
                    }
                }
            }

            BackgroundTile {
                visible: choices.ownPath !== ""
                title: choices.ownTitle
                selected: visible && choices.mode === "image"
                onClicked: AppModel.setBackground("image")
                FileThumb {
                    path: choices.ownPath
                    fallback: "photo"
                }
            }

            BackgroundTile {
                title: qsTr("Dark")
                selected: choices.mode === "black"
                onClicked: AppModel.setBackground("black")
                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: "black"
                }
            }
        }

        delegate: BackgroundTile {
            required property var modelData
            title: modelData.title
            help: choices.help(modelData)
            onClicked: AppModel.useCatalogItem(modelData)
            FileThumb {
                path: modelData.path
                fromCatalog: true
            }
        }

        footer: Item {
            width: choose.width + choose.x
            height: choose.height

            BackgroundTile {
                id: choose
                x: strip.count > 0 ? 12 : 0
                title: qsTr("Choose…")
                help: qsTr("Use any picture or video")
                onClicked: fileDialog.open()
                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: FormStyle.tint(picker.palette.windowText, 0.05)

                    SceneText {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        symbol: "plus"
                        pixelSize: 18
                        weight: Font.Medium
                        color: FormStyle.secondary(picker.palette)
                    }
                }
            }
        }
    }

    FormCaption {
        objectName: "chosenFileError"
        width: parent.width
        visible: AppModel.chosenFileError !== ""
        text: AppModel.chosenFileError
        isError: true
    }

    FileDialog {
        id: fileDialog
        title: AppModel.chooseFileTitle
        nameFilters: AppModel.chooseFileFilters
        currentFolder: AppModel.chooseFileFolder
        fileMode: FileDialog.OpenFile
        onAccepted: picker.useFile(selectedFile)
    }
}
