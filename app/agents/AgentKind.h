#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// "Claude", "Codex" or "OpenCode" for the command line of an agent's own
// process; nothing for anything else, one-shot runs included ("claude -p",
// "codex exec") and the desktop apps' helpers.
[[nodiscard]] std::optional<std::string_view> agentKind(std::string_view commandLine);

// Codex's app server: the process that runs the turns of Codex sessions and
// their commands, a daemon shared by every Codex session of the user
// ("--managed-daemon", with its helpers) or one serving an editor.
[[nodiscard]] bool isCodexServer(std::string_view commandLine);
// The shared daemon of interactive Codex sessions.
[[nodiscard]] bool isCodexDaemon(std::string_view commandLine);
// Whether the arguments of a Codex tell it to run without the shared daemon,
// before any "--" that ends the options: it then runs its turns and commands
// in its own tree. "--no-daemon" says so whatever daemon runs; "--disable
// daemon_auto_start" too, since Codex then refuses to start beside a daemon
// and runs without one. (The same feature switched off in its config file
// shows nowhere on its command line.)
[[nodiscard]] bool runsWithoutCodexDaemon(const std::vector<std::string>& arguments);

// The session id given on a command line ("--resume <uuid>",
// "--session-id=<uuid>", "-r <uuid>"), in lower-case hexadecimal only.
[[nodiscard]] std::optional<std::string> sessionIdIn(std::string_view commandLine);

} // namespace qv
