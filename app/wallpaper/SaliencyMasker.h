#pragma once

#include "app/wallpaper/ForegroundMasker.h"

namespace qv {

// Tells the subject from the rest by what draws the eye. On a copy at most
// 512 pixels on its longer side, OpenCV's fine-grained saliency, weighted
// towards the middle where photographs put their subject, marks where the
// subject surely is; the picture's top and side edges are taken as
// background, everything else is left for GrabCut to decide by colour. The
// subject is what GrabCut keeps around the sure part, holes filled; its mask
// is scaled back to the picture and its edge feathered. What GrabCut keeps
// may be a piece of the background that shares the subject's colours, the
// sky around small kites say; such a piece is no subject (SubjectShape).
//
// Following a subject from the frame before, saliency is not asked at all:
// GrabCut starts from the old outline, sure inside it and outside it, open
// along it, and looks only at the part of the picture around it.
class SaliencyMasker final : public ForegroundMasker {
public:
    [[nodiscard]] QImage mask(const QImage& picture) const override;
    [[nodiscard]] QImage follow(const QImage& picture, const QImage& previous) const override;
};

} // namespace qv
