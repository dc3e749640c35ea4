#pragma once

#include "scene/picture/PictureAnswer.h"
#include "scene/picture/PictureFit.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace qv::PictureHelper {

// Who waits for a decode. Pictures on screen and background work (the
// cut-out, the catalogue's check) each take turns among themselves, one
// helper at a time, so that no more than two decodes are ever under way and
// a picture on screen never waits behind background work.
enum class Lane { onScreen, background };

struct Request {
    QString path;
    // The format by name; empty to go by the bytes alone.
    QByteArray format;
    PictureFit fit = PictureFit::headers();
    Lane lane = Lane::onScreen;
};

// Decodes the file in a picture helper of its own, a short-lived process
// whose memory and processor time the kernel bounds, and gives the picture at
// the size the fit asks for; or a refusal saying why there is none. A file
// that is not a regular one is never opened for reading, a picture once
// refused for what it costs is not tried again while the file stays as it is,
// and one given up on for want of an answer is tried again after a wait. A
// helper at fault fails the picture it was decoding, told in the log once per
// cause. Blocks until the answer comes: call it off the main thread.
[[nodiscard]] PictureAnswer decode(const Request& request);

// Ends every helper under way at once and starts no other: what waits for
// one is then told that the application is quitting.
void stopAll();

// The helper program of this copy: beside an installed application, or the
// build's for a program of the build tree.
[[nodiscard]] const std::string& program();

} // namespace qv::PictureHelper
