#include "core/feed/AgentFeed.h"

#include "core/feed/DemoScript.h"
#include "core/feed/FeedRules.h"
#include "core/store/AppearanceFile.h"

#include <algorithm>

namespace qv {

AgentFeed::Batch::Batch(AgentFeed& feed) : m_feed(feed)
{
    ++m_feed.m_batchDepth;
}

AgentFeed::Batch::~Batch()
{
    if (--m_feed.m_batchDepth > 0 || !m_feed.m_pending.any())
        return;
    const FeedChanges changes = m_feed.m_pending;
    m_feed.m_pending.clear();
    // Copied, so that an observer may add or remove observers.
    const auto observers = m_feed.m_observers;
    for (const auto& [token, observer] : observers)
        observer(changes);
}

AgentFeed::AgentFeed(bool demo, FeedEnvironment environment)
    : m_env(std::move(environment)), m_self(std::make_shared<AgentFeed*>(this)), m_isDemo(demo),
      m_lastRotate(m_env.clock->now())
{
}

AgentFeed::~AgentFeed()
{
    *m_self = nullptr;
    stop();
}

void AgentFeed::changed(FeedField field)
{
    m_pending.set(field);
}

uint64_t AgentFeed::addObserver(Observer observer)
{
    const uint64_t token = m_nextObserver++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void AgentFeed::removeObserver(uint64_t token)
{
    m_observers.erase(token);
}

void AgentFeed::start()
{
    Batch batch(*this);
    stop();
    if (!m_isDemo) {
        const std::vector<std::string> folders{joinPath(home(), ".claude/projects"), joinPath(home(), ".codex"),
                                               joinPath(home(), ".local/share/opencode")};
        if (m_env.makeWatcher) {
            std::weak_ptr<AgentFeed*> weak = m_self;
            m_watcher = m_env.makeWatcher(folders, 0.3, [weak] {
                const auto self = weak.lock();
                if (!self || !*self)
                    return;
                AgentFeed& feed = **self;
                Batch inner(feed);
                feed.m_readersDirty = true;
                feed.m_lastFileEvent = feed.now();
            });
        }
        m_readersDirty = true;
    }
    tick();
    std::weak_ptr<AgentFeed*> weak = m_self;
    m_timer = m_env.scheduler->repeat(1.0, [weak] {
        if (const auto self = weak.lock(); self && *self)
            (*self)->tick();
    });
    m_appearanceObserver = Background::didChange().connect([weak] {
        if (const auto self = weak.lock(); self && *self)
            (*self)->refreshAppearance();
    });
}

void AgentFeed::stop()
{
    m_timer.reset();
    if (m_watcher) {
        m_watcher->stop();
        m_watcher.reset();
    }
    if (m_appearanceObserver) {
        Background::didChange().disconnect(*m_appearanceObserver);
        m_appearanceObserver.reset();
    }
}

void AgentFeed::tick()
{
    Batch batch(*this);
    ++m_tickCount;
    changed(FeedField::tickCount);

    const std::vector<AgentSession> raw = rawSessions();
    if (!m_isDemo)
        readControl();
    if (m_tickCount % 5 == 1) {
        refreshAppearance();
        assign(m_todayUsage, todayUsageFor(raw), FeedField::todayUsage);
    }
    assign(m_all, overridden(raw), FeedField::all);
    apply(displayList(m_all));
    if (m_publishesControl && m_tickCount % 5 == 0)
        publish();
}

std::vector<AgentSession> AgentFeed::overridden(const std::vector<AgentSession>& raw) const
{
    std::vector<AgentSession> result;
    result.reserve(raw.size());
    for (const AgentSession& session : raw)
        result.push_back(overrideSession(session));
    return result;
}

AgentSession AgentFeed::overrideSession(AgentSession session) const
{
    if (m_isDemo && !session.usage)
        session.usage = DemoScript::usage(session.id);
    return withOverrides(std::move(session), known());
}

ProcessKnowledge AgentFeed::known() const
{
    return ProcessKnowledge{m_pausedIDs, m_askingIDs, m_aliveIDs, m_runningIDs, m_deadIDs};
}

std::vector<AgentSession> AgentFeed::displayList(const std::vector<AgentSession>& all)
{
    std::vector<AgentSession> list;
    for (const AgentSession& session : all) {
        if (isLive(session.status))
            list.push_back(session);
    }
    if (m_awaySince) {
        collectFinished(all, list);
        for (const auto& [id, session] : m_finished)
            list.push_back(session);
    }
    sortForDisplay(list);
    return list;
}

// While the user is away, what finishes stays on show for the recap; a
// session that works again leaves the finished list.
void AgentFeed::collectFinished(const std::vector<AgentSession>& all, const std::vector<AgentSession>& active)
{
    // A session that finished just before the period began still counts.
    const double since = *m_awaySince - 1;
    for (const AgentSession& session : all) {
        if (session.status == AgentStatus::done && session.endTime() >= since) {
            m_finished[session.id] = session;
            changed(FeedField::finished);
        }
    }
    for (const AgentSession& session : active) {
        if (m_finished.erase(session.id) > 0)
            changed(FeedField::finished);
    }
}

std::vector<AgentSession> AgentFeed::rawSessions()
{
    if (!m_isDemo)
        return liveSessions();
    if (m_tickCount % 2 == 1) {
        m_demoClock += 1.0;
        changed(FeedField::demoClock);
    }
    return DemoScript::sessions(m_demoClock, m_demoPack, now());
}

} // namespace qv
