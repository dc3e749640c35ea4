import QtQuick
import Quorvalent.Scene

// The small time and date in the top trailing corner of the side layouts,
// on their first baseline; it takes no clicks.
Row {
    id: clock

    required property SaverSceneModel sceneModel
    required property var sizes

    readonly property color shadowColor: Qt.rgba(0, 0, 0, 0.3)

    spacing: sizes.cornerClockSpacing
    enabled: false

    SceneText {
        id: time
        objectName: "cornerTime"
        text: clock.sceneModel.timeText
        weight: Font.Bold
        tabularDigits: true
        pixelSize: clock.sizes.cornerClockTimeSize
        color: "white"
        shadowColor: clock.shadowColor
        shadowRadius: clock.sizes.cornerClockShadowRadius
    }
    SceneText {
        objectName: "cornerDate"
        // On the time's baseline: the smaller text sits lower by the difference of their ascents.
        y: (time.height - height) / 2 + (clock.sizes.cornerClockTimeSize - clock.sizes.cornerClockDateSize) * 0.4
        text: clock.sceneModel.dateText
        weight: Font.DemiBold
        pixelSize: clock.sizes.cornerClockDateSize
        color: Qt.rgba(1, 1, 1, 0.85)
        shadowColor: clock.shadowColor
        shadowRadius: clock.sizes.cornerClockShadowRadius
    }
}
