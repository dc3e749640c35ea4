#include "app/Application.h"

#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Quorvalent_AppPlugin)
Q_IMPORT_QML_PLUGIN(Quorvalent_ScenePlugin)

int main(int argc, char** argv)
{
    return qv::runApplication(argc, argv);
}
