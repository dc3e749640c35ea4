#pragma once

#include "app/wallpaper/ForegroundMasker.h"
#include "app/wallpaper/SubjectEvidence.h"

#include <optional>

namespace qv {

// Tells the subject from the rest with the picture's edges as the prior for
// the background. On a copy at most 512 pixels on its longer side cut into
// superpixels (RegionGraph), what connects cheaply to the edges and runs
// along them, or has a colour met along them, is background; what stands
// apart from it and is in focus draws the eye (BoundarySaliency). Where much
// of the picture is blurred, focus alone is asked too. Each prior's salient
// group that stands out most, peeled of any rim that no sharp edge bounds,
// is a candidate, and so are several like things together where none stands
// out from the others, and one cut away from what it stands on or rises from
// (SubjectCandidate); GrabCut settles each outline pixel by pixel close to
// the regions' one (PixelCut), the smooth inside it left out is filled
// (SubjectHoles), and a guided filter carries it to the picture's full size
// along the picture's own edges.
//
// A cut-out of sky, ground, water or a backdrop is worse than none: a
// candidate is a subject only when every cue agrees (SubjectEvidence), the
// strongest one where there are several; otherwise the picture has none.
//
// Following a subject from the frame before, the edges are not asked at
// all: GrabCut starts from the old outline, sure inside it and outside it,
// open along it, and looks only at the part of the picture around it.
class SaliencyMasker final : public ForegroundMasker {
public:
    // The mask, when the candidate was a subject, and what was weighed.
    struct Finding {
        QImage mask;
        std::optional<SubjectEvidence> evidence;
        // What was weighed, also when it was refused, at the picture's size.
        QImage weighed;
    };

    [[nodiscard]] Finding find(const QImage& picture) const;
    [[nodiscard]] QImage mask(const QImage& picture) const override;
    [[nodiscard]] QImage follow(const QImage& picture, const QImage& previous) const override;
};

} // namespace qv
