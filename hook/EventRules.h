#pragma once

#include "hook/HookEvent.h"

namespace qv {

// The record a session gets at its first event.
[[nodiscard]] json::Json newSessionRecord(const std::string& id, const std::string& cwd, double now);

// "app" for /work/app and /work/app/, "/" for the root, "session" for nothing.
[[nodiscard]] std::string projectName(std::string_view cwd);

// Folds one event into the loaded document: prunes, finds or makes the
// session's record, applies the event's rule and stores the record back (or,
// for "SessionEnd", removes it and notes the end). Every time written is now.
void foldEvent(json::Json& root, const HookEvent& event, double now);

} // namespace qv
