#include "tests/support/PictureFiles.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <stdexcept>

namespace qv::test {

namespace {

QByteArray jpegOf(const QImage& image, int quality, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        throw std::runtime_error("cannot write a JPEG: " + writer.errorString().toStdString());
    return bytes;
}

// The offset of the first frame header's marker.
qsizetype frameHeader(const QByteArray& jpeg)
{
    for (const char marker : {'\xC0', '\xC2'}) {
        const qsizetype at = jpeg.indexOf(QByteArray("\xFF", 1) + marker);
        if (at >= 0)
            return at;
    }
    throw std::runtime_error("a JPEG without a frame header");
}

void putWord(QByteArray& bytes, qsizetype at, int value)
{
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
}

} // namespace

QByteArray progressiveJpegClaiming(QSize claimed, bool subsampled)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(120, 80, 40));
    QByteArray jpeg = jpegOf(image, 50, true);
    const qsizetype sof = frameHeader(jpeg);
    // marker, length, precision, then height and width
    putWord(jpeg, sof + 5, claimed.height());
    putWord(jpeg, sof + 7, claimed.width());
    const int components = static_cast<uchar>(jpeg[sof + 9]);
    for (int i = 0; i < components; ++i)
        jpeg[sof + 10 + 3 * i + 1] = static_cast<char>(subsampled && i == 0 ? 0x22 : 0x11);
    return jpeg;
}

QByteArray photoJpeg(QSize size, int quality, bool progressive)
{
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient colours(0, 0, size.width(), size.height());
    colours.setColorAt(0, QColor(20, 60, 160));
    colours.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(image.rect(), colours);
    painter.end();
    return jpegOf(image, quality, progressive);
}

} // namespace qv::test
