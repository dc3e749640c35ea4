import QtQuick
import Quorvalent.Scene

// The big clock across the top of the scene.
LockClockItem {
    required property SaverSceneModel model

    width: parent ? parent.width : 0
    height: implicitHeight
    s: model.s
    family: model.clockFamily
    weight: model.clockWeight
    timeText: model.timeText
    dateText: model.dateText
    dateFamily: model.textFamily
}
