#include "app/support/DiagnosticsActions.h"

#include "core/store/StateFolder.h"

#include <QClipboard>
#include <algorithm>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJSEngine>
#include <QUrl>

#include <exception>

namespace qv {

namespace {

QPointer<DiagnosticsActions>& currentActions()
{
    static QPointer<DiagnosticsActions> actions;
    return actions;
}

size_t characterCount(std::string_view utf8)
{
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

DiagnosticsActions::DiagnosticsActions(Environment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment))
{
    currentActions() = this;
}

DiagnosticsActions::~DiagnosticsActions() = default;

DiagnosticsActions* DiagnosticsActions::current()
{
    return currentActions().data();
}

DiagnosticsActions* DiagnosticsActions::create(QQmlEngine*, QJSEngine*)
{
    DiagnosticsActions* actions = current();
    if (actions)
        QJSEngine::setObjectOwnership(actions, QJSEngine::CppOwnership);
    return actions;
}

std::function<void(const QString&)> DiagnosticsActions::systemClipboard()
{
    return [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
}

std::string DiagnosticsActions::reportText() const
{
    return Diagnostics::report(*m_env.model, {m_env.build, m_env.describeSystem(), m_env.recentLog()});
}

void DiagnosticsActions::copyReport() const
{
    const std::string text = reportText();
    m_env.toClipboard(QString::fromStdString(text));
    ALog::app.info("Copied diagnostics ({} characters)", characterCount(text));
}

void DiagnosticsActions::revealStateFolder()
{
    try {
        Background::makeDir(m_env.home);
    } catch (const std::exception&) {
        // The file manager then says what is wrong with it.
    }
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(Background::dir(m_env.home)));
    if (!m_env.sessionBus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call.setArguments({QStringList{folder.toString()}, QString()});
    auto* watcher = new QDBusPendingCallWatcher(m_env.sessionBus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (done->isError())
            QDesktopServices::openUrl(folder);
    });
}

} // namespace qv
