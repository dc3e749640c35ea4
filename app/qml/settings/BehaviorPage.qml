import QtQuick
import QtQuick.Controls
import Quorvalent.App
import Quorvalent.Scene

// The Behavior page: what the lock screen may do, the Claude Code approval
// hook, login and update behaviour, and the diagnostics report. Every control
// shows the model's or the updater's value; the page keeps only whether the
// login item is on and whether a report was just copied.
Column {
    id: page

    property bool openAtLogin: false
    property bool copied: false
    // How long the copy button says "Copied".
    property int copiedInterval: 2000

    readonly property Updates updates: AppModel.updates

    width: parent ? parent.width : implicitWidth
    spacing: 28

    function readLoginItem() {
        openAtLogin = AppModel.loginItemEnabled()
    }

    // Every copy schedules its own reset and none is cancelled, so "Copied"
    // ends two seconds after the first of several quick copies.
    function copyDiagnostics() {
        Diagnostics.copyReport()
        copied = true
        copiedReset.createObject(page)
    }

    // The page appears when it is made, when it is shown again, and when the
    // window that holds it comes back. The attached visibility follows the
    // window itself: an ApplicationWindow's own visible property does not
    // tell QML when C++ hides and shows the window again.
    readonly property bool windowShown: Window.visibility !== Window.Hidden

    Component.onCompleted: readLoginItem()
    onVisibleChanged: if (visible) readLoginItem()
    onWindowShownChanged: if (windowShown) readLoginItem()

    Component {
        id: copiedReset
        Timer {
            interval: page.copiedInterval
            running: true
            onTriggered: {
                page.copied = false
                destroy()
            }
        }
    }

    SettingsSection {
        title: qsTr("Lock screen")

        SettingsGroup {
            SettingRow {
                title: qsTr("Lock screen controls")
                caption: qsTr("Pause, resume and switch agents from the lock screen, the desktop's media controls and the media keys.")
                FormSwitch {
                    objectName: "lockScreenControls"
                    title: qsTr("Lock screen controls")
                    isOn: AppModel.lockScreenControls
                    onFlipped: on => AppModel.lockScreenControls = on
                }
            }
            FormDivider {}
            SettingRow {
                title: qsTr("Room for password")
                caption: qsTr("Keeps the bottom of the screen clear for the password field. Automatic does this only when fingerprint unlock can't be used.")
                ComboBox {
                    id: passwordRoom
                    objectName: "passwordRoom"
                    readonly property var values: ["automatic", "always", "never"]
                    model: [qsTr("Automatic"), qsTr("Always"), qsTr("Never")]
                    implicitContentWidthPolicy: ComboBox.WidestText
                    currentIndex: values.indexOf(AppModel.passwordRoom)
                    Accessible.name: qsTr("Room for password")
                    onActivated: index => {
                        AppModel.passwordRoom = values[index]
                        currentIndex = Qt.binding(() => passwordRoom.values.indexOf(AppModel.passwordRoom))
                    }
                }
            }
            FormDivider {}
            SettingRow {
                title: qsTr("Recap when you return")
                caption: qsTr("Shows what finished and what needs you after you've been away.")
                FormSwitch {
                    objectName: "recapOnReturn"
                    title: qsTr("Recap when you return")
                    isOn: AppModel.recapOnReturn
                    onFlipped: on => AppModel.recapOnReturn = on
                }
            }
            FormDivider {}
            SettingRow {
                title: qsTr("Screen saver")
                caption: qsTr("Set when the screen saver starts in your desktop's settings.")
                Button {
                    objectName: "screenSaverSettings"
                    text: qsTr("Open Settings…")
                    onClicked: DesktopSettings.openScreenSaverSettings()
                }
            }
        }
    }

    SettingsSection {
        title: qsTr("Claude Code")

        SettingsGroup {
            SettingRow {
                objectName: "approvalAlertsRow"
                title: qsTr("Exact approval alerts")
                caption: AppModel.approvalAlertsError !== ""
                         ? AppModel.approvalAlertsError
                         : qsTr("Adds a small hook to Claude Code, so Quorvalent knows the moment an agent asks for permission. It also keeps your computer awake while agents work.")
                captionIsError: AppModel.approvalAlertsError !== ""
                FormSwitch {
                    objectName: "approvalAlerts"
                    title: qsTr("Exact approval alerts")
                    isOn: AppModel.approvalAlerts
                    onFlipped: on => AppModel.setApprovalAlerts(on)
                }
            }
        }
    }

    SettingsSection {
        title: qsTr("General")

        SettingsGroup {
            SettingRow {
                title: qsTr("Open at login")
                FormSwitch {
                    objectName: "openAtLogin"
                    title: qsTr("Open at login")
                    isOn: page.openAtLogin
                    onFlipped: on => {
                        AppModel.setOpenAtLogin(on)
                        page.readLoginItem()
                    }
                }
            }
            FormDivider {}
            SettingRow {
                objectName: "updatesRow"
                title: qsTr("Updates")
                caption: qsTr("Quorvalent %1. Checks for new versions in the background.").arg(page.updates.versionLabel)
                Row {
                    spacing: 8
                    FormSwitch {
                        id: automaticChecks
                        objectName: "automaticChecks"
                        anchors.verticalCenter: parent.verticalCenter
                        title: qsTr("Check for updates automatically")
                        isOn: page.updates.checksAutomatically
                        onFlipped: on => page.updates.checksAutomatically = on
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: qsTr("Check for updates automatically")
                    }
                    Button {
                        objectName: "checkNow"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Check Now…")
                        enabled: page.updates.canCheck
                        onClicked: page.updates.checkNow()
                    }
                }
            }
            FormDivider {
                visible: updateResult.visible
            }
            UpdateResultRow {
                id: updateResult
                objectName: "updateResult"
                updates: page.updates
            }
        }
    }

    SettingsSection {
        title: qsTr("Support")

        SettingsGroup {
            SettingRow {
                title: qsTr("Diagnostics")
                caption: qsTr("Versions, settings and counts for a support email. Transcripts and titles are never included.")
                Row {
                    spacing: 8
                    Button {
                        objectName: "copyDiagnostics"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.copied ? qsTr("Copied") : qsTr("Copy")
                        onClicked: page.copyDiagnostics()
                    }
                    Button {
                        id: revealFolder
                        objectName: "revealStateFolder"
                        anchors.verticalCenter: parent.verticalCenter
                        // As wide as it is high: a symbol needs no text button's width.
                        implicitWidth: Math.max(implicitHeight, implicitContentWidth + leftPadding + rightPadding)
                        Accessible.name: qsTr("Reveal the state folder (~/.quorvalent)")
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: qsTr("Reveal the state folder (~/.quorvalent)")
                        contentItem: SceneText {
                            symbol: "folder"
                            pixelSize: 17
                            color: revealFolder.palette.buttonText
                            alignment: Qt.AlignCenter
                        }
                        onClicked: Diagnostics.revealStateFolder()
                    }
                }
            }
        }
    }
}
