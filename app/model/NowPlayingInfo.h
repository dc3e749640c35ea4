#pragma once

#include "core/model/AgentSession.h"

#include <cstdint>
#include <string>

namespace qv {

// The focused session as the desktop's media controls show it: like a track
// of a live stream, whose artist is the agent and project and whose album is
// what the agent is doing.
struct NowPlayingInfo {
    // What is published again only when it changes: the session, its title,
    // its action line, whether it runs, and its position among the sessions.
    std::string key;
    std::string sessionId;
    std::string agent;
    std::string title;
    std::string artist;
    std::string album;
    bool playing = false; // working or waiting
    double elapsed = 0;   // seconds of the turn so far, never negative
    // What the media controls' button may offer: a pause only where one would
    // pause the agent now, a play where one would resume it, and while the
    // session plays (a playing track can always play, and GNOME lists only
    // players that can). Both follow from the album line and whether the
    // session plays, so the key covers them.
    bool canPause = false;
    bool canPlay = false;

    bool operator==(const NowPlayingInfo&) const = default;
};

// index is the session's 0-based position among count sessions; controllable
// says whether its agent's process is known and a pause or resume of it does
// what it says.
[[nodiscard]] NowPlayingInfo nowPlayingInfo(const AgentSession& session, int64_t index, int64_t count,
                                            bool controllable, double now);

// What the agent is doing, in one line.
[[nodiscard]] std::string actionLine(const AgentSession& session);

} // namespace qv
