import QtQuick
import QtQuick.Window
import Quorvalent.App

// The recap card's window: frameless, above other windows, never given the
// focus. The card fades in once shown and out once closed.
Window {
    id: window

    required property AwayPanel panel
    required property var card
    required property int fadeInMs
    required property int fadeOutMs
    property bool shown: false

    flags: Qt.Tool | Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus | Qt.WindowStaysOnTopHint
    color: "transparent"
    width: view.width
    height: view.height

    AwayRecapView {
        id: view
        objectName: "recapView"
        card: window.card
        opacity: 0
        onDismissed: window.panel.close()
    }

    NumberAnimation {
        id: fadeIn
        target: view
        property: "opacity"
        to: 1
        duration: window.fadeInMs
        easing.type: Easing.InOutQuad
    }

    NumberAnimation {
        id: fadeOut
        target: view
        property: "opacity"
        to: 0
        duration: window.fadeOutMs
        easing.type: Easing.InOutQuad
    }

    onShownChanged: {
        if (shown) {
            fadeOut.stop()
            fadeIn.start()
        } else {
            fadeIn.stop()
            fadeOut.start()
        }
    }
}
