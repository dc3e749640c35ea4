#pragma once

#include <QString>

#include <string>

namespace qv {

class AgentFeed;
class AppModel;

// What the play/pause control and the layout pill of a scene shown in a
// window do; the preview window and the settings window's card share them.
namespace SceneActions {

// A demo session's paused mark flips; no process is touched.
void toggleDemo(AgentFeed& demoFeed, const std::string& sessionId);
// A live session is paused, or resumed when it is paused, through the model.
void toggleLive(AppModel& model, const std::string& sessionId);
// The layout the scene's pill names, saved through the model; an unknown name does nothing.
void chooseLayout(AppModel& model, const QString& layout);

} // namespace SceneActions
} // namespace qv
