import QtQuick
import QtQuick.Controls
import Quorvalent.App

// What the last update check found, under the Updates row: nothing before
// the first check, then the check under way, the newest version, a newer
// release with its notes and its download, or why the check failed.
SettingRow {
    id: row

    required property Updates updates
    readonly property bool newer: updates.state === "available"

    visible: updates.state !== "idle"
    title: {
        switch (updates.state) {
        case "checking": return qsTr("Checking for updates…")
        case "upToDate": return qsTr("Quorvalent is up to date.")
        case "available": return qsTr("Quorvalent %1 is available.").arg(updates.latestVersion)
        case "failed": return qsTr("Couldn't check for updates.")
        }
        return ""
    }
    caption: updates.state === "failed" ? updates.errorText : ""
    captionIsError: updates.state === "failed"

    Row {
        spacing: 12
        width: row.newer ? implicitWidth : 0
        height: row.newer ? implicitHeight : 0
        visible: row.newer

        Text {
            objectName: "releaseNotes"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.updates.notesAddress.toString() !== ""
            text: qsTr("Release Notes")
            color: row.palette.link
            font.pixelSize: FormStyle.controlSize
            font.underline: notesArea.containsMouse
            Accessible.role: Accessible.Link
            Accessible.name: text

            MouseArea {
                id: notesArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: row.updates.openNotes()
            }
        }

        Button {
            objectName: "download"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Download…")
            onClicked: row.updates.openDownload()
        }
    }
}
