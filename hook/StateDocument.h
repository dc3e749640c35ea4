#pragma once

#include "core/model/JsonFields.h"

#include <string>
#include <string_view>

// state.json as the hook program edits it: untyped, so that every key it does
// not know goes back into the file unchanged.
namespace qv::StateDocument {

// Records and end times older than this are dropped.
inline constexpr double keepFor = 43200; // 12 hours

// The document in the bytes, or an empty object when they hold no JSON object.
[[nodiscard]] json::Json load(std::string_view bytes);

// The document in a file, or an empty object when it cannot be read or holds
// no JSON object.
[[nodiscard]] json::Json read(const std::string& path);

// The root's "sessions" when it is an object, else an empty object.
[[nodiscard]] const json::Json& sessionsIn(const json::Json& root);

// The "sessions" whose records are objects updated within keepFor of now,
// moved out of the root (which gets the new "sessions" afterwards).
[[nodiscard]] json::Json takePrunedSessions(json::Json& root, double now);

// The "ended" times within keepFor of now; empty unless "ended" is an object
// of numbers.
[[nodiscard]] json::Json prunedEnded(const json::Json& root, double now);

// Compact, keys in ascending order, UTF-8, every "/" written as "\/".
[[nodiscard]] std::string serialise(const json::Json& root);

} // namespace qv::StateDocument
