#pragma once

#include "app/wallpaper/ForegroundMasker.h"

namespace qv {

// Tells the subject from the rest by what draws the eye. On a copy at most
// 512 pixels on its longer side, OpenCV's fine-grained saliency, weighted
// towards the middle where photographs put their subject, marks where the
// subject surely is; the picture's top and side edges are taken as
// background, everything else is left for GrabCut to decide by colour. The
// subject is what GrabCut keeps around the sure part, holes filled; its mask
// is scaled back to the picture and its edge feathered.
class SaliencyMasker final : public ForegroundMasker {
public:
    [[nodiscard]] QImage mask(const QImage& picture) const override;
};

} // namespace qv
