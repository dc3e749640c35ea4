#pragma once

#include "app/model/AppEnvironment.h"
#include "app/model/PasswordRoom.h"
#include "core/feed/AgentFeed.h"
#include "core/model/TokenUsage.h"
#include "core/store/BackgroundFile.h"
#include "core/store/Catalog.h"
#include "core/store/UsageLedger.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace qv {

struct Recap;

// The application's central model: owns the live feed, holds the user's
// settings and drives everything that happens over time. One instance, on the
// main thread. Settings setters run their effects on every assignment and
// notify only when the value changed.
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap pids READ pidsMap NOTIFY pidsChanged)
    Q_PROPERTY(QString todayText READ todayText NOTIFY todayUsageChanged)
    Q_PROPERTY(bool lockScreenControls READ lockScreenControls WRITE setLockScreenControls NOTIFY lockScreenControlsChanged)
    Q_PROPERTY(QString passwordRoom READ passwordRoomText WRITE setPasswordRoomText NOTIFY passwordRoomChanged)
    Q_PROPERTY(bool recapOnReturn READ recapOnReturn WRITE setRecapOnReturn NOTIFY recapOnReturnChanged)
    Q_PROPERTY(bool approvalAlerts READ approvalAlerts NOTIFY approvalAlertsChanged)
    Q_PROPERTY(QString approvalAlertsError READ approvalAlertsErrorText NOTIFY approvalAlertsErrorChanged)
    Q_PROPERTY(bool touchIDUsable READ touchIDUsable NOTIFY touchIDUsableChanged)
    Q_PROPERTY(QString desktopLiveName READ desktopLiveNameText NOTIFY desktopLiveNameChanged)
    Q_PROPERTY(bool systemClockOnSaver READ systemClockOnSaver CONSTANT)
    Q_PROPERTY(bool hasSubject READ hasSubject NOTIFY hasSubjectChanged)
    Q_PROPERTY(QVariantMap background READ backgroundMap NOTIFY backgroundChanged)
    Q_PROPERTY(QVariant depthProgress READ depthProgressValue NOTIFY depthProgressChanged)
    Q_PROPERTY(QString depthFor READ depthForText NOTIFY depthForChanged)
    Q_PROPERTY(QString chosenFileError READ chosenFileError NOTIFY chosenFileErrorChanged)
    Q_PROPERTY(QString chooseFileTitle READ chooseFileTitle CONSTANT)
    Q_PROPERTY(QStringList chooseFileFilters READ chooseFileFilters CONSTANT)
    Q_PROPERTY(QUrl chooseFileFolder READ chooseFileFolder CONSTANT)
    Q_PROPERTY(QVariant awayAt READ awayAtValue NOTIFY awayAtChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(qint64 refreshCount READ refreshCount NOTIFY refreshCountChanged)
    Q_PROPERTY(QObject* updates READ updates CONSTANT)

public:
    // The model's keys in the user-defaults file.
    static constexpr const char* lockScreenControlsKey = "lockScreenControls";
    static constexpr const char* passwordRoomKey = "passwordRoom";
    static constexpr const char* recapOnReturnKey = "recapOnReturn";

    // Runs the start-up sequence; windows and the demo recap are queued on the
    // main queue and so come up after the model is complete.
    explicit AppModel(AppEnvironment environment, QObject* parent = nullptr);
    ~AppModel() override;

    // The one model, once its start-up has finished; empty before and after.
    [[nodiscard]] static AppModel* current();
    // QML reaches the same model; the application owns it.
    [[nodiscard]] static AppModel* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    [[nodiscard]] AgentFeed& feed() { return *m_feed; }
    [[nodiscard]] const AgentFeed& feed() const { return *m_feed; }
    [[nodiscard]] const std::map<std::string, int32_t>& pids() const { return m_pids; }
    // Whether the session's agent process is known and a pause or resume of
    // it does what it says: not for a Codex session whose work runs in the
    // shared daemon, unless it is paused already.
    [[nodiscard]] bool isControllable(const std::string& id) const
    {
        return m_pids.contains(id) && !m_unpausable.contains(id);
    }
    [[nodiscard]] const TokenUsage& todayUsage() const { return m_todayUsage; }
    [[nodiscard]] const UsageLedger& ledger() const { return m_ledger; }
    [[nodiscard]] bool lockScreenControls() const { return m_lockScreenControls; }
    [[nodiscard]] PasswordRoom passwordRoom() const { return m_passwordRoom; }
    [[nodiscard]] bool recapOnReturn() const { return m_recapOnReturn; }
    [[nodiscard]] bool approvalAlerts() const { return m_approvalAlerts; }
    [[nodiscard]] const std::optional<std::string>& approvalAlertsError() const { return m_approvalAlertsError; }
    [[nodiscard]] bool touchIDUsable() const { return m_touchIDUsable; }
    [[nodiscard]] const BackgroundFile& background() const { return m_background; }
    [[nodiscard]] const std::optional<std::string>& desktopLiveName() const { return m_desktopLiveName; }
    // Whether the desktop's screen saver draws its clock over this scene. No
    // Linux desktop's lock screen or screen saver draws the scene, so the
    // scene's own clock never doubles the desktop's.
    [[nodiscard]] static bool systemClockOnSaver() { return false; }
    [[nodiscard]] bool hasSubject() const { return m_hasSubject; }
    [[nodiscard]] const std::optional<double>& depthProgress() const { return m_depthProgress; }
    [[nodiscard]] const std::optional<std::string>& depthFor() const { return m_depthFor; }
    // Why the last file chosen for the wallpaper was not taken; empty when it was.
    [[nodiscard]] QString chosenFileError() const { return m_chosenFileError; }
    [[nodiscard]] const std::optional<double>& awayAt() const { return m_awayAt; }
    [[nodiscard]] bool locked() const { return m_locked; }
    [[nodiscard]] int64_t refreshCount() const { return m_refreshCount; }
    [[nodiscard]] const AppEnvironment& environment() const { return m_env; }
    // The updater; empty when this run has none.
    [[nodiscard]] QObject* updates() const { return m_env.updates; }

    // Settings.
    void setLockScreenControls(bool on);
    void setPasswordRoom(PasswordRoom room);
    void setRecapOnReturn(bool on);

    // Appearance actions: each edits the model's copy of the appearance
    // document, notifies and writes it whole, also when nothing changed.
    // QML passes the settings' raw words ("lyrics", "frosted", "daily"), as
    // `background` gives them; an unknown word changes nothing.
    void setLayout(SaverLayout layout);
    Q_INVOKABLE void setLayout(const QString& raw);
    Q_INVOKABLE void setDepth(bool on);
    Q_INVOKABLE void setOwnClock(bool on);
    void setGlass(GlassLevel level);
    Q_INVOKABLE void setGlass(const QString& raw);
    void setBackground(BackgroundFile::Mode mode);
    Q_INVOKABLE void setBackground(const QString& raw);

    // Makes the catalogue picture the user's own picture. QML passes one of
    // the catalogue store's items; only its "path" is used.
    void useCatalogItem(const Catalog::Item& item);
    Q_INVOKABLE void useCatalogItem(const QVariantMap& item);
    // Makes the file chosen in the file dialog (a file URL or a path) the
    // user's own picture or video. Gives the text the page shows under the
    // picker when the file cannot be used, empty when it was taken; the same
    // text stays in `chosenFileError` until the next choice.
    Q_INVOKABLE QString useChosenFile(const QString& chosen);

    // Keep the model in step with the desktop and start the depth work.
    void checkDesktop();
    void checkClock();
    void checkDepth();

    // Actions.
    void applyPasswordRoom();
    // Asks whether fingerprint unlock is usable; the answer, when it comes,
    // sets `touchIDUsable` and re-decides the password room.
    void checkTouchID();
    Q_INVOKABLE void setApprovalAlerts(bool on);
    // Registers or removes the login item; a failure is only logged.
    Q_INVOKABLE void setOpenAtLogin(bool on);
    // The login item's real status, read from the system on every call: the
    // model keeps no copy of it.
    [[nodiscard]] Q_INVOKABLE bool loginItemEnabled() const;
    Q_INVOKABLE void showMainWindow();
    void setPaused(const AgentSession& session, bool pause);

    // Away and return, driven by the desktop's signals from observeAway();
    // the cause is the report that started or ended the period, for the log.
    void observeAway();
    void leave(std::string_view cause);
    void back(std::string_view cause);
    // Ends the away period a moment later unless the screen is locked by then.
    void backUnlessLocked(std::string_view cause);

    // The tick: run by the one-second timer and by actions that want their
    // effect seen at once.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void pidsChanged();
    void todayUsageChanged();
    void lockScreenControlsChanged();
    void passwordRoomChanged();
    void recapOnReturnChanged();
    void approvalAlertsChanged();
    void approvalAlertsErrorChanged();
    void touchIDUsableChanged();
    void backgroundChanged();
    void desktopLiveNameChanged();
    void hasSubjectChanged();
    void depthProgressChanged();
    void depthForChanged();
    void chosenFileErrorChanged();
    void awayAtChanged();
    void lockedChanged();
    void refreshCountChanged();
    // Every write of the appearance document, by anyone in this process.
    void appearanceChanged();

private:
    // The password-room rule on what is known of fingerprints now.
    void decidePasswordRoom();
    void writeBackground();
    // The five settings actions: change, notify and write even when equal.
    void editBackground(const std::function<void(BackgroundFile&)>& edit);
    // Imports the file as the own wallpaper and shows it; false when the copy
    // failed. Unlike the settings actions, notifies only on a change.
    [[nodiscard]] bool useOwnPicture(const std::string& source);
    void prepareStill(const std::string& path);
    void prepareVideo(const std::string& path);
    void setDepthIdle();

    // Start-up.
    void readSettings();
    void wireNowPlaying();
    void queueWindows();
    void startTimer();
    // Runs the work once, that many seconds from now, unless the model is
    // gone by then.
    void after(double seconds, std::function<void()> work);
    // Why a return gets no recap; nothing when it gets one.
    [[nodiscard]] std::optional<std::string_view> whyNoRecap(const Recap& recap) const;

    // Tick.
    void updateLedger();
    void scanProcesses();
    [[nodiscard]] std::set<int32_t> rootsShownPaused(const std::vector<AgentSession>& all) const;
    void setKeepAlive(bool keepAlive);
    void publishProcessState(std::set<std::string> paused, std::map<std::string, std::string> asking,
                             std::set<std::string> running, std::set<std::string> alive);
    void updateNowPlaying();

    // Observed fields change through these: notify only on a change.
    template <typename T>
    void assign(T& field, T value, void (AppModel::*changed)())
    {
        if (field == value)
            return;
        field = std::move(value);
        Q_EMIT(this->*changed)();
    }

    [[nodiscard]] QVariantMap pidsMap() const;
    [[nodiscard]] QString todayText() const;
    [[nodiscard]] QString passwordRoomText() const;
    void setPasswordRoomText(const QString& raw);
    [[nodiscard]] QString approvalAlertsErrorText() const;
    [[nodiscard]] QString desktopLiveNameText() const;
    [[nodiscard]] QVariantMap backgroundMap() const;
    [[nodiscard]] QVariant depthProgressValue() const;
    [[nodiscard]] QString depthForText() const;
    [[nodiscard]] QString chooseFileTitle() const;
    [[nodiscard]] QStringList chooseFileFilters() const;
    [[nodiscard]] QUrl chooseFileFolder() const;
    [[nodiscard]] QVariant awayAtValue() const;
    [[nodiscard]] double now() const { return m_env.clock->now(); }

    AppEnvironment m_env;
    std::unique_ptr<AgentFeed> m_feed;
    std::map<std::string, int32_t> m_pids;
    // Sessions of m_pids, from the last scan, that cannot be paused from here.
    std::set<std::string> m_unpausable;
    TokenUsage m_todayUsage;
    UsageLedger m_ledger;
    bool m_lockScreenControls = true;
    PasswordRoom m_passwordRoom = PasswordRoom::automatic;
    bool m_recapOnReturn = true;
    bool m_approvalAlerts = false;
    std::optional<std::string> m_approvalAlertsError;
    bool m_touchIDUsable = true;
    std::unique_ptr<Timer> m_timer;
    BackgroundFile m_background;
    std::optional<std::string> m_desktopLiveName;
    bool m_hasSubject = false;
    std::optional<double> m_depthProgress;
    std::optional<std::string> m_depthFor;
    QString m_chosenFileError;
    std::optional<double> m_awayAt;
    bool m_locked = false;
    int64_t m_refreshCount = 0;

    // The pending one-shot work of after(), by a running number.
    std::map<int64_t, std::unique_ptr<Timer>> m_delays;
    int64_t m_nextDelay = 0;
    std::optional<Signal::Token> m_appearanceToken;
    // Guards the queued start-up work against a model destroyed first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qv
