import QtQuick
import Quorvalent.Scene

// The player column's bar over the turn's elapsed time and its status.
Column {
    id: progress

    required property PlayerColumnModel model
    required property real date
    property color shadowColor: "transparent"
    property real shadowRadius: 0

    readonly property var sizes: model.sizes
    // Glides to a new progress, as a spring settles.
    readonly property real fraction: fractionFrom + (fractionTo - fractionFrom) * glide.progress
    readonly property real target: model.fill === "full" ? 1 : model.fraction
    property real fractionFrom: target
    property real fractionTo: target
    onTargetChanged: {
        fractionFrom = fraction
        fractionTo = target
        glide.restart()
    }
    SceneTransition {
        id: glide
        motion: "wideFillChange"
    }

    spacing: sizes.barSpacing

    ProgressBar {
        objectName: "wideProgressBar"
        width: progress.width
        height: progress.sizes.barHeight
        fill: progress.model.fill
        trackOpacity: progress.model.trackOpacity
        fillOpacity: progress.model.fillOpacity
        fraction: progress.fraction
        date: progress.date
    }

    Item {
        width: progress.width
        height: elapsed.implicitHeight

        component LabelText: SceneText {
            rounded: true
            tabularDigits: true
            weight: Font.DemiBold
            pixelSize: progress.sizes.progressLabelSize
            color: Qt.rgba(1, 1, 1, 0.6)
            shadowColor: progress.shadowColor
            shadowRadius: progress.shadowRadius
        }

        LabelText {
            id: elapsed
            objectName: "wideElapsed"
            text: progress.model.elapsedText
        }
        LabelText {
            objectName: "wideLabel"
            x: parent.width - width
            text: progress.model.progressText
        }
    }
}
