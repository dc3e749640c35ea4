#pragma once

#include "app/model/UserDefaults.h"
#include "app/support/BuildInfo.h"
#include "app/support/SafeDownload.h"
#include "core/sys/Clock.h"
#include "core/sys/Scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qv {

// The application's updater: reads the update feed (an https JSON document,
// see UpdateFeed.h) now and then while automatic checks are on, and at once
// when the user asks. It never downloads or installs anything: a newer
// release is offered with its notes and download addresses, which the user
// opens in the browser.
//
// Settings, in the user-defaults file: "updateFeedAddress" (text; the
// default below), "automaticUpdateChecks" (flag; on by default, off while a
// settings file that could not be read whole leaves it unknown) and
// "lastUpdateCheck" (seconds since 1970 of the last finished check).
class Updates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application model holds the one updater.")
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(bool checksAutomatically READ checksAutomatically WRITE setChecksAutomatically NOTIFY
                   checksAutomaticallyChanged)
    Q_PROPERTY(QString versionLabel READ versionLabel CONSTANT)
    Q_PROPERTY(QString state READ stateText NOTIFY resultChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY resultChanged)
    Q_PROPERTY(QUrl notesAddress READ notesAddress NOTIFY resultChanged)
    Q_PROPERTY(QUrl downloadAddress READ downloadAddress NOTIFY resultChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY resultChanged)

public:
    // In QML by the names of the cases: "idle", "checking", "upToDate",
    // "available" or "failed".
    enum class State { idle, checking, upToDate, available, failed };

    struct Environment {
        const Clock* clock = nullptr;
        Scheduler* scheduler = nullptr;
        MainQueue* mainQueue = nullptr;
        UserDefaults* defaults = nullptr;
        QNetworkAccessManager* network = nullptr;
        BuildInfo build;
        SafeDownload::Limits limits;
    };

    // A feed is a few hundred bytes; the deadline lets the cap through at
    // 4 KB/s and keeps "Checking for updates…" to a minute at most.
    static constexpr SafeDownload::Limits feedLimits{.maxBytes = 256 * 1024,
                                                     .timeout = std::chrono::milliseconds(20'000),
                                                     .deadline = std::chrono::milliseconds(60'000),
                                                     .maxRedirects = 5};

    static constexpr const char* feedAddressKey = "updateFeedAddress";
    static constexpr const char* automaticKey = "automaticUpdateChecks";
    static constexpr const char* lastCheckKey = "lastUpdateCheck";
    static constexpr const char* defaultFeedAddress = "https://quorvalent.app/updates.json";
    // An automatic check runs once a day at most, and is looked for every
    // ten minutes, so a machine that slept through the day checks soon after.
    static constexpr double automaticInterval = 86400;
    static constexpr double dueLookInterval = 600;

    // Starts the automatic checks; `canCheck` turns true once the main queue
    // runs.
    explicit Updates(Environment environment, QObject* parent = nullptr);
    ~Updates() override;

    [[nodiscard]] bool canCheck() const { return m_canCheck; }
    [[nodiscard]] bool checksAutomatically() const;
    // Stores the flag; observers hear of every write, also of the same value.
    void setChecksAutomatically(bool on);
    [[nodiscard]] QString versionLabel() const;
    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] QString stateText() const;
    [[nodiscard]] QString latestVersion() const { return m_latestVersion; }
    [[nodiscard]] QUrl notesAddress() const { return m_notes; }
    [[nodiscard]] QUrl downloadAddress() const { return m_download; }
    [[nodiscard]] QString errorText() const { return m_error; }
    [[nodiscard]] QUrl feedAddress() const { return feedAddress(*m_env.defaults); }
    // The address in the settings, or the default one.
    [[nodiscard]] static QUrl feedAddress(const UserDefaults& defaults);

    // A check on the user's behalf; nothing while one runs. Without a
    // network to ask, it fails at once.
    Q_INVOKABLE void checkNow();
    // Hands the newer release's address to the browser; nothing when no newer
    // release is known.
    Q_INVOKABLE void openDownload() const;
    Q_INVOKABLE void openNotes() const;

Q_SIGNALS:
    void canCheckChanged();
    void checksAutomaticallyChanged();
    void resultChanged();

private:
    void checkIfDue();
    void check(bool onRequest);
    void finish(const SafeDownload::Result& result, bool onRequest);
    void conclude(const QByteArray& body);
    void setCanCheck(bool can);
    void setResult(State state, QString error = {});

    Environment m_env;
    std::unique_ptr<Timer> m_dueTimer;
    LaterPtr<SafeDownload> m_fetch;
    QByteArray m_body;
    bool m_canCheck = false;
    State m_state = State::idle;
    QString m_latestVersion;
    QUrl m_notes;
    QUrl m_download;
    QString m_error;
};

} // namespace qv
