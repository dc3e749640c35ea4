/*
 * Turns FFmpeg's return codes into exceptions: avCheck hands a non-negative code back and sends a
 * negative one, worded by avErrorText, to mediaFailure, which throws.
 */
#include "media/MediaError.h"

#include <fmt/format.h>

#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace qv {

std::string avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0)
        return fmt::format("error {}", code);
    return text;
}

int avCheck(int code, const char* action, const std::string& path)
{
    if (code < 0)
        mediaFailure(action, path, avErrorText(code));
    return code;
}

void mediaFailure(const char* action, const std::string& path, const std::string& cause)
{
    throw MediaError(fmt::format("cannot {} {}: {}", action, path, cause));
}

void quietenFfmpeg()
{
    // The log level belongs to the whole process, so setting it once serves every later caller.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

} // namespace qv
