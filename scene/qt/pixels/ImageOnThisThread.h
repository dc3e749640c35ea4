#pragma once

#include <QRectF>

class QImage;
class QPainter;

namespace qv {

// Draws `image` over `target` through the painter's transform, as one
// drawImage() does it, byte for byte, without handing any of the work to
// Qt's thread pool.
//
// Qt 6.4 draws a picture that is scaled, smooth and antialiased as spans of
// device pixels (one to three a line), passed on in batches of 256; a batch
// of 96 or more is cut in segments handed to the pool, and within a segment
// the spans that meet on a line are sampled as one run from where the run
// begins. Where a cut parts a line, the two runs start their sampling afresh
// and a pixel can come out a shade apart from drawing the line whole. So the
// picture is drawn here once per segment of the whole draw, clipped to just
// that segment's spans: the same runs, each small enough to stay on this
// thread. Whatever this cannot reproduce exactly (a rotation, a clip already
// set, another pixel format) is drawn by one drawImage() as before.
void drawImageOnThisThread(QPainter& painter, const QRectF& target, const QImage& image);

} // namespace qv
