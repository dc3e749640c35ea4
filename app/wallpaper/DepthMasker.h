#pragma once

#include <QImage>

#include <optional>
#include <string>

namespace qv {

class ForegroundMasker;

// Makes the cut-out of a still wallpaper: a copy of the picture in which all
// but its subject is transparent, which lets the scene put its clock or title
// between the picture and the subject. Cut-outs are PNG files in the depth
// folder, recorded in its index under the picture's path with the picture's
// stamp, so that each picture and version is analysed once. Everything here
// runs off the main thread and may take seconds.
class DepthMasker {
public:
    // Pictures are made at most this wide before they are analysed and cut.
    static constexpr int widest = 2560;
    // and at most this tall, which only a picture many times taller than it
    // is wide reaches.
    static constexpr int tallest = 4 * widest;
    // A subject covers more than the first share of the picture and less than
    // the second; anything else is no subject the clock can hide behind.
    static constexpr double leastCoverage = 0.02;
    static constexpr double mostCoverage = 0.5;

    // `masker` must outlive this object.
    DepthMasker(std::string home, const ForegroundMasker& masker);

    // Makes and records the cut-out of the picture at `path`, unless the index
    // already holds an entry for this version of it, with or without a
    // cut-out. A picture without a usable subject is recorded without one; a
    // picture whose decode told nothing of it (the picture helper failed or
    // gave up, or the application is quitting) is not recorded at all, so
    // that the next preparation tries it again.
    void prepare(const std::string& path) const;

    // The path of a new cut-out of the picture, or nothing when the picture
    // cannot be read, has no usable subject or the file cannot be written.
    [[nodiscard]] std::optional<std::string> makeCutout(const std::string& path) const;

    // The picture as it is analysed and cut out: upright as the camera meant
    // it and at most `widest` pixels wide and `tallest` high; a null image
    // when it cannot be read.
    [[nodiscard]] static QImage load(const std::string& path);

    // The mask's mean value, from 0 to 1.
    [[nodiscard]] static double averageAlpha(const QImage& mask);

    // Whether a mask of this mean value is a subject to cut out.
    [[nodiscard]] static bool isSubject(double coverage);

private:
    // The picture as load() gives it; nothing when its decode told nothing of it.
    [[nodiscard]] static std::optional<QImage> loadJudged(const std::string& path);
    [[nodiscard]] std::optional<std::string> cutoutOf(const QImage& picture) const;
    [[nodiscard]] std::optional<std::string> write(const QImage& cutout) const;

    std::string m_home;
    const ForegroundMasker& m_masker;
};

} // namespace qv
