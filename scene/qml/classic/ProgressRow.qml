import QtQuick
import Quorvalent.Scene

// The card's progress row: the turn's elapsed time, the bar and its label.
Item {
    id: row

    required property PlayerCardModel model
    required property real s
    // Where the shimmer's band is: the scene's frame clock.
    required property FrameClock clock
    property color shadowColor: "transparent"
    property real shadowRadius: 0

    readonly property var metrics: ClassicMetrics.progress
    readonly property real minimumSide: metrics.sideMinimumWidth * s
    // Glides to a new progress, as a spring settles.
    readonly property real fraction: fractionFrom + (fractionTo - fractionFrom) * glide.progress
    property real fractionFrom: model.fillFraction
    property real fractionTo: model.fillFraction
    readonly property real target: model.fillFraction
    onTargetChanged: {
        fractionFrom = fraction
        fractionTo = target
        glide.restart()
    }
    SceneTransition {
        id: glide
        curve: "spring"
        duration: row.metrics.fillSpringMs
    }

    implicitHeight: Math.max(elapsed.implicitHeight, bar.height)

    component RowText: SceneText {
        anchors.verticalCenter: parent.verticalCenter
        rounded: true
        tabularDigits: true
        weight: Font.DemiBold
        pixelSize: row.metrics.fontSize * row.s
        color: Qt.rgba(1, 1, 1, row.metrics.textOpacity)
        shadowColor: row.shadowColor
        shadowRadius: row.shadowRadius
    }

    RowText {
        id: elapsed
        objectName: "elapsed"
        width: Math.max(row.minimumSide, implicitWidth)
        text: row.model.elapsedText
        alignment: Qt.AlignLeft
    }

    ProgressBar {
        id: bar
        objectName: "progressBar"
        anchors.verticalCenter: parent.verticalCenter
        x: elapsed.width + row.metrics.spacing * row.s
        width: Math.max(0, label.x - row.metrics.spacing * row.s - x)
        height: row.metrics.barHeight * row.s
        fill: row.model.fill
        fraction: row.fraction
        clock: row.clock
    }

    RowText {
        id: label
        objectName: "progressLabel"
        x: row.width - width
        width: Math.max(row.minimumSide, implicitWidth)
        text: row.model.progressLabel
        alignment: Qt.AlignRight
    }
}
