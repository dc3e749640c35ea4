#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// A video that cannot be read or written, with the file and the cause:
// "cannot decode /path/clip.mp4: Invalid data found when processing input".
class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// FFmpeg's text for one of its error codes.
[[nodiscard]] std::string avErrorText(int code);

// Throws MediaError "cannot <action> <path>: <cause>" when `code` is negative;
// gives `code` back otherwise.
int avCheck(int code, const char* action, const std::string& path);

[[noreturn]] void mediaFailure(const char* action, const std::string& path, const std::string& cause);

// FFmpeg reports to standard error at its own levels; only its errors are
// worth a line there.
void quietenFfmpeg();

} // namespace qv
