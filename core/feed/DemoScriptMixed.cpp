#include "core/feed/DemoScript.h"

namespace qv::DemoScript {

namespace {

Script claude()
{
    return Script{
        .id = "demo-claude",
        .agent = "Claude",
        .project = "quorvalent",
        .title = "Lock-screen saver for agent progress",
        .replies = {{"Let me look at how the state file is shaped first."},
                    {"The card reads well, but the clock fights the wallpaper.",
                     "I'll soften the gradient so it sits into the photo."},
                    {"Building the screen saver bundle now."},
                    {"All 24 tests pass."},
                    {"Next I'm teaching the hook to read the session title.",
                     "Then an installer, so setup is a single command."}},
        .beats = {{"Reading", "AgentState", "doc.text"},
                  {"Searching", "\u201cglassEffect\u201d", "magnifyingglass"},
                  {"Editing", "SaverScene", "pencil"},
                  {"Building", "Quorvalent.saver", "hammer"},
                  {"Running tests", "", "checkmark.seal"}},
        .todos = {"Sketch the layout", "Wire the live state", "Build the glass card", "Install & preview",
                  "Write the README"},
        .startedAgo = 1460,
        .turnAgo = 744,
        .status = AgentStatus::working,
        .ask = std::nullopt,
    };
}

Script codex()
{
    return Script{
        .id = "demo-codex",
        .agent = "Codex",
        .project = "payments-api",
        .title = "Migrate webhooks to the v2 events",
        .replies = {{"Mapping every v1 webhook to its v2 event type."},
                    {"Three handlers still read the old payload shape.", "Updating them to the new envelope."},
                    {"Replaying last week's events against the new handlers."},
                    {"No mismatches across 1,204 events."}},
        .beats = {{"Reading", "webhooks/router.ts", "doc.text"},
                  {"Editing", "handlers/invoice.ts", "pencil"},
                  {"Running", "pnpm test webhooks", "terminal"},
                  {"Editing", "handlers/refund.ts", "pencil"}},
        .todos = {"Map v1 \u2192 v2 events", "Update handlers", "Replay fixtures", "Remove v1 router"},
        .startedAgo = 2300,
        .turnAgo = 512,
        .status = AgentStatus::working,
        .ask = std::nullopt,
    };
}

Script openCode()
{
    return Script{
        .id = "demo-opencode",
        .agent = "OpenCode",
        .project = "dotfiles",
        .title = "Speed up shell startup",
        .replies = {{"Profiling zsh startup: 840 ms, mostly nvm and compinit."},
                    {"Lazy-loading nvm saves about 600 ms.", "Caching compinit once a day takes off the rest."},
                    {"Startup is down to 95 ms."}},
        .beats = {{"Profiling", "zsh -i -c exit", "gauge.with.dots.needle.33percent"},
                  {"Editing", ".zshrc", "pencil"},
                  {"Running", "hyperfine zsh", "terminal"}},
        .todos = {"Profile startup", "Lazy-load nvm", "Cache compinit"},
        .startedAgo = 900,
        .turnAgo = 260,
        .status = AgentStatus::working,
        .ask = Ask{"Wants to run", "brew uninstall nvm", "Needs your approval to run brew uninstall nvm", false},
    };
}

Script claudeSite()
{
    return Script{
        .id = "demo-claude-2",
        .agent = "Claude",
        .project = "marketing-site",
        .title = "Landing page with Vite and Tailwind",
        .replies = {{"Porting the page to Tailwind classes."},
                    {"Screenshots now load from one numbered folder.", "Drop in 4.png and it shows up on its own."}},
        .beats = {{"Editing", "index.html", "pencil"},
                  {"Running", "npm run build", "terminal"},
                  {"Checking", "localhost:5173", "safari"}},
        .todos = {},
        .startedAgo = 600,
        .turnAgo = 95,
        .status = AgentStatus::working,
        .ask = std::nullopt,
    };
}

} // namespace

const Pack& mixed()
{
    static const Pack pack{"Mixed", {claude(), codex(), openCode(), claudeSite()}, false};
    return pack;
}

} // namespace qv::DemoScript
