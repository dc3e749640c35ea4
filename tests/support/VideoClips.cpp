#include "tests/support/VideoClips.h"

#include "tests/support/Processes.h"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

namespace qv::test {

namespace {

constexpr double clipBound = 60;

void runFfmpeg(std::vector<std::string> arguments, const std::string& path)
{
    arguments.insert(arguments.begin(), {"-hide_banner", "-loglevel", "error", "-y"});
    arguments.push_back(path);
    const auto run = runProgramWithin(clipBound, "/usr/bin/ffmpeg", arguments, {"PATH=/usr/bin:/bin"});
    if (!run || exitCode(run->status) != 0)
        throw std::runtime_error("ffmpeg cannot write " + path + (run ? ": " + run->output : ": timed out"));
}

// Whether the point (X, Y) of the picture lies on the disc.
std::string onDisc(const ClipShape& s, const char* y)
{
    return fmt::format("lt(hypot(X-{},{}-{}),{})", s.width / 2, y, s.height / 2, s.discRadius * s.height);
}

std::vector<std::string> encodeRgb(const ClipShape& s, int frameHeight, const std::string& r, const std::string& g,
                                   const std::string& b)
{
    return {"-f", "lavfi", "-i",
            fmt::format("color=c=black:s={}x{}:r=25:d={}", s.width, frameHeight, s.seconds),
            "-vf", fmt::format("format=gbrp,geq=r='{}':g='{}':b='{}',format=yuv420p", r, g, b),
            "-c:v", "libx264", "-preset", "ultrafast", "-qp", "10", "-an"};
}

} // namespace

std::string writePlainClip(const std::string& path, const ClipShape& s)
{
    const std::string disc = onDisc(s, "Y");
    runFfmpeg(encodeRgb(s, s.height, fmt::format("if({},230,40)", disc), fmt::format("if({},140,80)", disc),
                        fmt::format("if({},40,200)", disc)),
              path);
    return path;
}

std::string writeLayeredClip(const std::string& path, const ClipShape& s)
{
    // Rows below H hold the matte of the picture row H above them.
    const std::string top = fmt::format("lt(Y,{})", s.height);
    const std::string disc = onDisc(s, "Y");
    const std::string matte = fmt::format("if({},255,0)", onDisc(s, fmt::format("(Y-{})", s.height).c_str()));
    runFfmpeg(encodeRgb(s, 2 * s.height, fmt::format("if({},if({},230,40),{})", top, disc, matte),
                        fmt::format("if({},if({},140,80),{})", top, disc, matte),
                        fmt::format("if({},if({},40,200),{})", top, disc, matte)),
              path);
    return path;
}

std::string writeSoundOnlyClip(const std::string& path)
{
    runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac"}, path);
    return path;
}

} // namespace qv::test
