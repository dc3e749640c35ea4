#include "app/support/Updates.h"

#include "app/support/UpdateFeed.h"
#include "core/sys/ALog.h"

#include <QDesktopServices>
#include <QNetworkRequest>
#include <QPointer>

#include <fmt/format.h>

namespace qv {

Updates::Updates(Environment environment, QObject* parent) : QObject(parent), m_env(std::move(environment))
{
    if (!m_env.defaults->boolValue(automaticKey) && m_env.defaults->readPartly())
        ALog::app.error("Automatic update checks are off for this run: the settings file couldn't be read whole, so "
                        "whether they were switched off isn't known");
    m_dueTimer = m_env.scheduler->repeat(dueLookInterval, [this] { checkIfDue(); });
    const QPointer<Updates> self(this);
    m_env.mainQueue->post([self] {
        if (self)
            self->setCanCheck(self->m_state != State::checking);
    });
}

Updates::~Updates() = default;

bool Updates::checksAutomatically() const
{
    // Checks are on by default, but not when the settings could not be read
    // whole: the user may have switched them off past the point where
    // reading stopped.
    return m_env.defaults->boolValue(automaticKey).value_or(!m_env.defaults->readPartly());
}

void Updates::setChecksAutomatically(bool on)
{
    m_env.defaults->set(automaticKey, on);
    Q_EMIT checksAutomaticallyChanged();
}

QString Updates::versionLabel() const
{
    return QString::fromStdString(m_env.build.versionLabel());
}

QString Updates::stateText() const
{
    switch (m_state) {
    case State::idle: return QStringLiteral("idle");
    case State::checking: return QStringLiteral("checking");
    case State::upToDate: return QStringLiteral("upToDate");
    case State::available: return QStringLiteral("available");
    case State::failed: return QStringLiteral("failed");
    }
    return {};
}

QUrl Updates::feedAddress(const UserDefaults& defaults)
{
    const std::string text = defaults.stringValue(feedAddressKey).value_or(defaultFeedAddress);
    return QUrl(QString::fromStdString(text), QUrl::StrictMode);
}

void Updates::checkNow()
{
    check(true);
}

void Updates::openDownload() const
{
    if (m_state == State::available)
        QDesktopServices::openUrl(m_download);
}

void Updates::openNotes() const
{
    if (m_state == State::available && m_notes.isValid())
        QDesktopServices::openUrl(m_notes);
}

void Updates::checkIfDue()
{
    const double last = m_env.defaults->numberValue(lastCheckKey).value_or(0);
    if (checksAutomatically() && m_state != State::checking && m_env.clock->now() - last >= automaticInterval)
        check(false);
}

void Updates::check(bool onRequest)
{
    if (m_state == State::checking)
        return;
    if (!m_env.network) {
        setResult(State::failed, QStringLiteral("This copy has no network to ask."));
        return;
    }
    setCanCheck(false);
    setResult(State::checking);
    m_body.clear();
    const auto sink = [this](QByteArrayView piece) -> std::optional<std::string> {
        m_body.append(piece);
        return std::nullopt;
    };
    m_fetch = SafeDownload::start(
        *m_env.network, QNetworkRequest(feedAddress()), m_env.limits, sink,
        [this, onRequest](const SafeDownload::Result& result) { finish(result, onRequest); }, this);
}

void Updates::finish(const SafeDownload::Result& result, bool onRequest)
{
    m_fetch.reset();
    m_env.defaults->set(lastCheckKey, m_env.clock->now());
    using Kind = SafeDownload::Result::Kind;
    if (result.kind == Kind::response && result.status == 200)
        conclude(m_body);
    else if (result.kind == Kind::response)
        setResult(State::failed, QString::fromStdString(fmt::format("The update feed answered {}.", result.status)));
    else
        setResult(State::failed, QString::fromStdString("Couldn't read the update feed: " + result.cause));
    m_body.clear();
    setCanCheck(true);
    if (m_state == State::failed)
        ALog::app.info("Update check {}failed: {}", onRequest ? "" : "in the background ", m_error.toStdString());
    else if (m_state == State::available)
        ALog::app.info("Update available: {}", m_latestVersion.toStdString());
}

void Updates::conclude(const QByteArray& body)
{
    const std::optional<Version> running = Version::parse(m_env.build.version);
    try {
        const UpdateFeed feed = parseUpdateFeed(std::string_view(body.constData(), static_cast<size_t>(body.size())));
        if (!running) {
            setResult(State::failed, QStringLiteral("This copy has no release number to compare."));
            return;
        }
        m_latestVersion = QString::fromStdString(feed.version.text());
        m_notes = feed.notes.value_or(QUrl());
        m_download = feed.download;
        setResult(feed.version > *running ? State::available : State::upToDate);
    } catch (const UpdateFeedError& error) {
        setResult(State::failed, QString::fromStdString(error.what()));
    }
}

void Updates::setCanCheck(bool can)
{
    if (m_canCheck == can)
        return;
    m_canCheck = can;
    Q_EMIT canCheckChanged();
}

void Updates::setResult(State state, QString error)
{
    if (state != State::available && state != State::upToDate) {
        m_latestVersion.clear();
        m_notes.clear();
        m_download.clear();
    }
    m_state = state;
    m_error = std::move(error);
    Q_EMIT resultChanged();
}

} // namespace qv
