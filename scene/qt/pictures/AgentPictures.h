#pragma once

#include "scene/logic/AgentIcon.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// The agents' pictures among the Qt resources, as the views load them.
namespace qv::AgentPictures {

// Where the pictures are looked for, in order: the scene's own resources,
// then the application's.
[[nodiscard]] QStringList folders();

// The "qrc:" address of the first file named `name` in `folders` that reads
// as a picture; nothing when none does.
[[nodiscard]] std::optional<std::string> find(const QStringList& folders, const std::string& name);

// The process's one AgentIcon over folders(). Main thread only.
[[nodiscard]] AgentIcon& icons();

// The agent's picture address, empty when there is none: what an Image's
// source binds to.
[[nodiscard]] QString url(const std::string& agent);

} // namespace qv::AgentPictures
