/*
 * Builds the menu as plain data from the model's current sessions. dockMenu lays out the top
 * level, sessionItem describes one session and sessionSubmenu attaches its actions. Those run
 * later, when the model may be gone or changed, so they hold a guarded pointer and copies rather
 * than references.
 */
#include "app/model/DockMenu.h"

#include "app/model/AppModel.h"

#include <QPointer>

namespace qv {

namespace {

// How long "Show on Screen Saver" keeps the focus from rotating away.
constexpr double manualHold = 120;

MenuItem item(MenuItem::Kind kind, std::string title, bool enabled = true)
{
    MenuItem made;
    made.kind = kind;
    made.title = std::move(title);
    made.enabled = enabled;
    return made;
}

MenuItem action(std::string title, std::function<void()> run)
{
    MenuItem made = item(MenuItem::Kind::action, std::move(title));
    made.run = std::move(run);
    return made;
}

std::vector<MenuItem> sessionSubmenu(AppModel& model, const AgentSession& session)
{
    // QPointer turns null when the model is destroyed, which makes a late click do nothing.
    const QPointer<AppModel> guarded(&model);
    std::vector<MenuItem> items;
    items.push_back(action("Show on Screen Saver", [guarded, id = session.id] {
        if (!guarded)
            return;
        AgentFeed& feed = guarded->feed();
        const double now = guarded->environment().clock->now();
        feed.setFocusedID(id);
        feed.setLastRotate(now);
        // Chosen at 1000, the session is held until 1120.
        feed.setManualUntil(now + manualHold);
        feed.publish();
        // This counts as one more refresh; outside a demo it also passes the new focus on to
        // now-playing at once.
        guarded->refresh();
    }));
    // A session that can't be controlled gets only the first entry.
    if (model.isControllable(session.id)) {
        const bool paused = model.feed().pausedIDs().contains(session.id);
        items.push_back(action(paused ? "Resume" : "Pause", [guarded, session, paused] {
            if (guarded)
                guarded->setPaused(session, !paused);
        }));
    }
    return items;
}

MenuItem sessionItem(AppModel& model, const AgentSession& session, const std::optional<AgentSession>& focused)
{
    MenuItem made = item(MenuItem::Kind::plain, session.title);
    made.subtitle = session.agent + " · " + session.project + " · " + std::string(dockStatusWord(session.status));
    made.symbol = dockStatusSymbol(session.status);
    // With nothing focused, no session is checked.
    made.checked = focused && focused->id == session.id;
    made.submenu = sessionSubmenu(model, session);
    return made;
}

} // namespace

std::optional<std::vector<MenuItem>> dockMenu(AppModel* model, const DockActions& actions)
{
    if (!model)
        return std::nullopt;
    std::vector<MenuItem> menu;
    menu.push_back(item(MenuItem::Kind::header, "Agents", false));
    const std::vector<AgentSession>& sessions = model->feed().sessions();
    // An empty list gets a disabled line in place of the sessions, so the header never stands
    // alone.
    if (sessions.empty())
        menu.push_back(item(MenuItem::Kind::plain, "No agents running", false));
    const std::optional<AgentSession> focused = model->feed().focused();
    for (const AgentSession& session : sessions)
        menu.push_back(sessionItem(*model, session, focused));
    menu.push_back(item(MenuItem::Kind::separator, ""));
    // The callbacks are copied into the menu, which may outlive actions.
    menu.push_back(action("Start Screen Saver", actions.startScreenSaver));
    menu.push_back(action("Lock Screen Preview", actions.showPreview));
    menu.push_back(item(MenuItem::Kind::separator, ""));
    menu.push_back(action("Quit", actions.quit));
    return menu;
}

std::string_view dockStatusWord(AgentStatus status)
{
    switch (status) {
    case AgentStatus::working: return "Working";
    case AgentStatus::waiting: return "Needs you";
    case AgentStatus::paused: return "Paused";
    case AgentStatus::done: return "Finished";
    case AgentStatus::idle: return "Idle";
    }
    // Reached only by a value outside the cases above, which then reads as idle.
    return "Idle";
}

// The cases mirror dockStatusWord, fallback included, so word and symbol tell of the same state.
// Both return views of literals, which stay valid for the whole run.
std::string_view dockStatusSymbol(AgentStatus status)
{
    switch (status) {
    case AgentStatus::working: return "play.circle.fill";
    case AgentStatus::waiting: return "hand.raised.circle.fill";
    case AgentStatus::paused: return "pause.circle.fill";
    case AgentStatus::done: return "checkmark.circle";
    case AgentStatus::idle: return "moon.circle";
    }
    return "moon.circle";
}

} // namespace qv
