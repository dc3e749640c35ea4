// A bare Qt Quick window over the whole screen, whose one text changes each second:
// what any Qt Quick program costs at rest on the same display and renderer,
// to set the scene's cost beside.
//   bare-window
// The renderer and the platform come from the environment, as for any Qt
// program (QT_QPA_PLATFORM, QT_QUICK_BACKEND, QSG_RHI_BACKEND).
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Window
        Window {
            // Over the whole screen, as full screen would be without a window manager.
            flags: Qt.Window | Qt.FramelessWindowHint
            x: 0
            y: 0
            width: Screen.width
            height: Screen.height
            visible: true
            color: "black"
            Text {
                id: time
                anchors.centerIn: parent
                color: "white"
                font.pixelSize: 96
                text: new Date().toLocaleTimeString()
            }
            Timer {
                interval: 1000
                running: true
                repeat: true
                onTriggered: time.text = new Date().toLocaleTimeString()
            }
        }
    )");
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
