#include "app/model/AppModel.h"

#include "app/model/Recap.h"
#include "core/store/AppearanceFile.h"
#include "core/sys/ALog.h"

#include <QJSEngine>

namespace qv {

namespace {

constexpr double tickInterval = 1.0;
constexpr double recapDelay = 1.5;
constexpr double catalogMaxAge = 21600;

QPointer<AppModel>& currentModel()
{
    static QPointer<AppModel> model;
    return model;
}

} // namespace

AppModel::AppModel(AppEnvironment environment, QObject* parent) : QObject(parent), m_env(std::move(environment))
{
    // Stored fields.
    m_ledger = UsageLedger::load(m_env.home, UsageLedger::today(*m_env.clock));
    m_approvalAlerts = m_env.hooks && m_env.hooks->isEnabled();
    m_background = Background::read(m_env.home);
    m_appearanceToken = Background::didChange().connect([this] { Q_EMIT appearanceChanged(); });

    const bool demo = m_env.options.demo;
    m_feed = std::make_unique<AgentFeed>(demo, m_env.feedEnvironment(demo));
    m_feed->setPublishesControl(!demo);

    readSettings();
    if (m_approvalAlerts) {
        // Keeps the installed hook the same as the one this copy carries.
        (void)m_env.hooks->installHook();
    }
    if (m_env.crashes)
        m_env.crashes->subscribe();
    ALog::app.info("Launched {}", m_env.version.empty() ? std::string("?") : m_env.version);
    wireNowPlaying();
    if (m_env.nowPlaying)
        m_env.nowPlaying->setEnabled(m_lockScreenControls);
    queueWindows();

    applyPasswordRoom();
    checkDesktop();
    checkClock();
    checkDepth();
    if (m_env.catalog)
        m_env.catalog->refreshIfNeeded(catalogMaxAge);
    m_feed->start();
    startTimer();
    refresh();
    observeAway();
    currentModel() = this;
}

AppModel::~AppModel()
{
    *m_alive = false;
    if (m_appearanceToken)
        Background::didChange().disconnect(*m_appearanceToken);
    m_timer.reset();
    m_delays.clear();
    m_feed->stop();
}

AppModel* AppModel::current()
{
    return currentModel().data();
}

AppModel* AppModel::create(QQmlEngine*, QJSEngine*)
{
    AppModel* model = current();
    if (model)
        QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    return model;
}

void AppModel::readSettings()
{
    const UserDefaults* defaults = m_env.defaults;
    if (!defaults)
        return;
    m_lockScreenControls = defaults->boolValue(lockScreenControlsKey).value_or(true);
    m_passwordRoom = passwordRoomFromRaw(defaults->stringValue(passwordRoomKey).value_or(""))
                         .value_or(PasswordRoom::automatic);
    m_recapOnReturn = defaults->boolValue(recapOnReturnKey).value_or(true);
}

void AppModel::wireNowPlaying()
{
    if (!m_env.nowPlaying)
        return;
    const QPointer<AppModel> model(this);
    const auto withFocused = [model](auto action) {
        return [model, action] {
            if (!model)
                return;
            if (const auto focused = model->feed().focused())
                action(*model, *focused);
        };
    };
    const auto stepBy = [model](int64_t delta) {
        return [model, delta] {
            if (!model)
                return;
            model->feed().step(delta);
            model->refresh();
        };
    };
    NowPlayingService::Commands commands;
    commands.onPlay = withFocused([](AppModel& m, const AgentSession& s) { m.setPaused(s, false); });
    commands.onPause = withFocused([](AppModel& m, const AgentSession& s) { m.setPaused(s, true); });
    commands.onToggle = withFocused(
        [](AppModel& m, const AgentSession& s) { m.setPaused(s, !m.feed().pausedIDs().contains(s.id)); });
    commands.onNext = stepBy(1);
    commands.onPrevious = stepBy(-1);
    m_env.nowPlaying->setCommands(std::move(commands));
}

void AppModel::queueWindows()
{
    const LaunchOptions& options = m_env.options;
    const std::weak_ptr<bool> alive = m_alive;
    const auto later = [this, alive](std::function<void()> work) {
        m_env.mainQueue->post([alive, work = std::move(work)] {
            if (!alive.expired())
                work();
        });
    };
    if (!options.noWindow)
        later([this] { showMainWindow(); });
    if (options.showRecap) {
        after(recapDelay, [this] {
            if (m_env.windows)
                m_env.windows->showRecap(demoRecap(now()));
        });
    }
    if (options.preview || options.demo) {
        later([this] {
            if (m_env.windows)
                m_env.windows->showPreview();
        });
    }
}

void AppModel::startTimer()
{
    const std::weak_ptr<bool> alive = m_alive;
    m_timer = m_env.scheduler->repeat(tickInterval, [this, alive] {
        if (!alive.expired())
            refresh();
    });
}

void AppModel::after(double seconds, std::function<void()> work)
{
    const int64_t id = m_nextDelay++;
    m_delays[id] = m_env.scheduler->repeat(seconds, [this, id, work = std::move(work)] {
        // The timer's handle goes first, and with it this action: keep what
        // is still needed on the stack.
        AppModel& model = *this;
        const std::function<void()> run = work;
        model.m_delays.erase(id);
        run();
    });
}

// Settings.

void AppModel::setLockScreenControls(bool on)
{
    assign(m_lockScreenControls, on, &AppModel::lockScreenControlsChanged);
    if (m_env.defaults)
        m_env.defaults->set(lockScreenControlsKey, on);
    if (m_env.nowPlaying)
        m_env.nowPlaying->setEnabled(on);
    refresh();
}

void AppModel::setPasswordRoom(PasswordRoom room)
{
    assign(m_passwordRoom, room, &AppModel::passwordRoomChanged);
    if (m_env.defaults)
        m_env.defaults->set(passwordRoomKey, std::string(rawValue(room)));
    applyPasswordRoom();
}

void AppModel::setRecapOnReturn(bool on)
{
    assign(m_recapOnReturn, on, &AppModel::recapOnReturnChanged);
    if (m_env.defaults)
        m_env.defaults->set(recapOnReturnKey, on);
}

// Actions.

// Decides at once from the last answer about fingerprints, and again when
// the answer asked for here comes.
void AppModel::applyPasswordRoom()
{
    checkTouchID();
    decidePasswordRoom();
}

void AppModel::decidePasswordRoom()
{
    const bool raise = raisesForPassword(m_passwordRoom, m_touchIDUsable);
    if (raise == m_feed->raiseForPassword())
        return;
    m_feed->setRaiseForPassword(raise);
    m_feed->publish();
}

void AppModel::checkTouchID()
{
    if (!m_env.biometrics) {
        assign(m_touchIDUsable, false, &AppModel::touchIDUsableChanged);
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_env.biometrics->check([this, alive](bool usable) {
        if (alive.expired())
            return;
        assign(m_touchIDUsable, usable, &AppModel::touchIDUsableChanged);
        decidePasswordRoom();
    });
}

void AppModel::setApprovalAlerts(bool on)
{
    if (!m_env.hooks)
        return;
    std::optional<std::string> error;
    if (on) {
        error = m_env.hooks->installHook();
        if (!error)
            error = m_env.hooks->enable();
    } else {
        error = m_env.hooks->disable();
    }
    if (error)
        ALog::app.error("Approval hook {} failed: {}", on ? "enable" : "disable", *error);
    assign(m_approvalAlertsError, error, &AppModel::approvalAlertsErrorChanged);
    assign(m_approvalAlerts, m_env.hooks->isEnabled(), &AppModel::approvalAlertsChanged);
}

void AppModel::setOpenAtLogin(bool on)
{
    if (!m_env.loginItem)
        return;
    try {
        m_env.loginItem->setEnabled(on);
    } catch (const std::exception& error) {
        ALog::app.error("Open at login: {}", error.what());
    }
}

bool AppModel::loginItemEnabled() const
{
    return m_env.loginItem && m_env.loginItem->isEnabled();
}

void AppModel::showMainWindow()
{
    if (m_env.windows)
        m_env.windows->showMainWindow();
}

void AppModel::setPaused(const AgentSession& session, bool pause)
{
    const auto found = m_pids.find(session.id);
    if (found == m_pids.end()) {
        // No other agent stands in for a session without one of its own.
        ALog::control.info("{} of session {}: no agent process is tied to it; nothing signalled",
                           pause ? "Pause" : "Resume", session.id);
        return;
    }
    if (!m_env.processes || (pause && m_unpausable.contains(session.id)))
        return;
    const std::unique_ptr<ProcessTable> table = m_env.processes->table();
    if (pause)
        table->pause(found->second);
    else
        table->resume(found->second);
    refresh();
}

// Property faces for QML.

QVariantMap AppModel::pidsMap() const
{
    QVariantMap map;
    for (const auto& [id, pid] : m_pids)
        map.insert(QString::fromStdString(id), pid);
    return map;
}

QString AppModel::todayText() const
{
    return QString::fromStdString(m_todayUsage.todayText());
}

QString AppModel::passwordRoomText() const
{
    return QString::fromUtf8(rawValue(m_passwordRoom).data(), static_cast<qsizetype>(rawValue(m_passwordRoom).size()));
}

void AppModel::setPasswordRoomText(const QString& raw)
{
    if (const auto room = passwordRoomFromRaw(raw.toStdString()))
        setPasswordRoom(*room);
}


namespace {

QString text(const std::optional<std::string>& value)
{
    return value ? QString::fromStdString(*value) : QString();
}

template <typename T>
QVariant variant(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

QString text(std::string_view raw)
{
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

} // namespace

QVariantMap AppModel::backgroundMap() const
{
    const BackgroundFile& b = m_background;
    QVariantMap map{{"mode", text(rawValue(b.mode))},
                    {"imagePath", text(b.imagePath)},
                    {"desktopLive", text(b.desktopLive)},
                    {"depth", b.depth.value_or(true)},
                    {"ownClock", variant(b.ownClock)},
                    {"clockFont", text(b.clockFont)},
                    {"clockWeight", variant(b.clockWeight)}};
    map.insert("glass", b.glass ? text(rawValue(*b.glass)) : QString());
    map.insert("layout", b.layout ? text(rawValue(*b.layout)) : QString());
    return map;
}

QString AppModel::approvalAlertsErrorText() const
{
    return text(m_approvalAlertsError);
}

QVariant AppModel::depthProgressValue() const
{
    return variant(m_depthProgress);
}

QString AppModel::depthForText() const
{
    return text(m_depthFor);
}

QString AppModel::desktopLiveNameText() const
{
    return text(m_desktopLiveName);
}

QVariant AppModel::awayAtValue() const
{
    return variant(m_awayAt);
}

} // namespace qv
