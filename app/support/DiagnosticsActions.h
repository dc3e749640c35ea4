#pragma once

#include "app/support/DiagnosticsReport.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace qv {

class AppModel;

// What the settings window's Behavior page does for support: copies the
// diagnostics report to the clipboard and shows the state folder in the
// file manager. One instance, made by the application.
class DiagnosticsActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Diagnostics)
    QML_SINGLETON

public:
    struct Environment {
        const AppModel* model = nullptr;
        std::string home;
        BuildInfo build;
        std::function<SystemDescription()> describeSystem;
        std::function<std::vector<ALog::Entry>()> recentLog;
        std::function<void(const QString&)> toClipboard;
        // Where the file manager is asked to show the folder.
        QDBusConnection sessionBus{QString()};
    };

    explicit DiagnosticsActions(Environment environment, QObject* parent = nullptr);
    ~DiagnosticsActions() override;

    [[nodiscard]] static DiagnosticsActions* current();
    [[nodiscard]] static DiagnosticsActions* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The real clipboard, through the application object.
    [[nodiscard]] static std::function<void(const QString&)> systemClipboard();

    [[nodiscard]] std::string reportText() const;

    // Puts the report on the clipboard as plain text.
    Q_INVOKABLE void copyReport() const;
    // Makes ~/.quorvalent when it is missing and has the file manager show
    // it, selected in its parent folder; without a file manager that
    // answers on the bus, the folder itself is opened.
    Q_INVOKABLE void revealStateFolder();

private:
    Environment m_env;
};

} // namespace qv
