#include "app/wallpaper/DepthMasker.h"

#include "app/wallpaper/DepthFiles.h"
#include "app/wallpaper/ForegroundMasker.h"
#include "core/store/Depth.h"
#include "core/sys/Files.h"
#include "scene/qt/pictures/PictureDecoding.h"

#include <QColorSpace>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// The cut-out is stored in sRGB, whatever space the picture came in.
QImage inSrgb(QImage image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

std::string cutoutName(const std::string& stem)
{
    return "cutout-" + stem + ".png";
}

} // namespace

DepthMasker::DepthMasker(std::string home, const ForegroundMasker& masker) : m_home(std::move(home)), m_masker(masker)
{
}

void DepthMasker::prepare(const std::string& path) const
{
    if (Depth::currentEntry(m_home, path))
        return;
    const double stamp = Depth::stamp(path);
    const std::optional<QImage> picture = loadJudged(path);
    if (!picture)
        return;
    Depth::record(m_home, path, {stamp, cutoutOf(*picture), std::nullopt});
}

QImage DepthMasker::load(const std::string& path)
{
    return loadJudged(path).value_or(QImage());
}

// Large pictures are decoded at the smaller size directly where the format
// can, as background work: a picture on screen never waits for it.
std::optional<QImage> DepthMasker::loadJudged(const std::string& path)
{
    PictureDecoder decoder(QString::fromStdString(path), PictureDecoder::FormatFrom::name,
                           PictureDecoder::Lane::background);
    QImage picture = decoder.decodeWithin(QSize(widest, tallest));
    if (picture.isNull() && decoder.mayDecodeLater())
        return std::nullopt;
    return picture;
}

std::optional<std::string> DepthMasker::makeCutout(const std::string& path) const
{
    return cutoutOf(load(path));
}

std::optional<std::string> DepthMasker::cutoutOf(const QImage& picture) const
{
    if (picture.isNull())
        return std::nullopt;
    const QImage mask = m_masker.mask(picture);
    if (mask.isNull() || mask.size() != picture.size() || !isSubject(averageAlpha(mask)))
        return std::nullopt;
    QImage cutout = inSrgb(picture);
    cutout.setAlphaChannel(mask.convertToFormat(QImage::Format_Grayscale8));
    return write(cutout);
}

double DepthMasker::averageAlpha(const QImage& mask)
{
    if (mask.isNull())
        return 0;
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        uint64_t rowSum = 0;
        for (int x = 0; x < grey.width(); ++x)
            rowSum += row[x];
        sum += static_cast<double>(rowSum);
    }
    return sum / 255.0 / (static_cast<double>(grey.width()) * grey.height());
}

bool DepthMasker::isSubject(double coverage)
{
    return coverage > leastCoverage && coverage < mostCoverage;
}

std::optional<std::string> DepthMasker::write(const QImage& cutout) const
{
    const std::string folder = DepthFiles::makeFolder(m_home);
    const auto stem =
        DepthFiles::freshStem([&](const std::string& stem) { return !pathExists(joinPath(folder, cutoutName(stem))); });
    if (!stem)
        return std::nullopt;
    const std::string path = joinPath(folder, cutoutName(*stem));
    if (!DepthFiles::writePng(cutout, path))
        return std::nullopt;
    return path;
}

} // namespace qv
