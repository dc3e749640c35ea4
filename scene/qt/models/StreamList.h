#pragma once

#include "core/model/AgentSession.h"

#include <QVariantList>

#include <vector>

namespace qv {

// A session's stream as the lyrics panel's `lines` take it: one map of
// "text", "at" and "index" per line.
[[nodiscard]] QVariantList streamList(const std::vector<StreamLine>& stream);

// What streamList gave back as the stream.
[[nodiscard]] std::vector<StreamLine> streamLines(const QVariantList& list);

} // namespace qv
