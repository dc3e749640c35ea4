#pragma once

#include <string>

namespace qv::test {

// Short H.264 clips in MP4 made at test time with the media library's writer:
// a subject disc (orange) on a blue ground (or one turning green), plain or packed as a layered
// movie (the picture above a grey matte of the disc: white on it, black
// elsewhere).
struct ClipShape {
    int width = 320;  // of the picture
    int height = 180; // of the picture; even
    double seconds = 2;
    double discRadius = 0.3; // a fraction of the picture's height, centred
    // The ground turns green halfway through, so that a still of the first
    // frame tells from the playing video.
    bool turnsGreen = false;
};

// The clip's path; throws when it cannot be written.
std::string writePlainClip(const std::string& path, const ClipShape& shape = {});
std::string writeLayeredClip(const std::string& path, const ClipShape& shape = {});
// A clip with sound and no picture.
std::string writeSoundOnlyClip(const std::string& path);

} // namespace qv::test
