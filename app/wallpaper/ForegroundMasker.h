#pragma once

#include <QImage>

namespace qv {

// Finds the subject of a still picture: the person, animal or thing that
// stands in front of the rest.
class ForegroundMasker {
public:
    ForegroundMasker() = default;
    ForegroundMasker(const ForegroundMasker&) = delete;
    ForegroundMasker& operator=(const ForegroundMasker&) = delete;
    virtual ~ForegroundMasker() = default;

    // The subject's mask: an 8-bit grey picture of the picture's size, 0 over
    // the background and 255 over the subject, soft along its edge. A null
    // image when nothing stands out. Called off the main thread; one call
    // shares nothing with another.
    [[nodiscard]] virtual QImage mask(const QImage& picture) const = 0;

    // The subject of a picture that follows closely on one whose subject was
    // `previous` (a mask as mask() gives it, of the picture's size), as the
    // frames of a video do: the old subject is where the search starts, which
    // keeps its outline steady and costs less than finding it afresh. A null
    // image when nothing stands out any more. Found afresh unless a masker
    // knows better.
    [[nodiscard]] virtual QImage follow(const QImage& picture, const QImage& previous) const
    {
        (void)previous;
        return mask(picture);
    }
};

} // namespace qv
