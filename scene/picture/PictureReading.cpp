#include "scene/picture/PictureReading.h"

#include "scene/picture/PictureLimits.h"

#include <QImageReader>

#include <fmt/format.h>

#include <algorithm>

namespace qv {

namespace {

constexpr int64_t megabyte = int64_t(1) << 20;

int64_t area(QSize size)
{
    return int64_t(size.width()) * size.height();
}

bool turned(const QImageReader& reader)
{
    return reader.transformation() & QImageIOHandler::TransformationRotate90;
}

// The bytes a pixel takes in the picture the reader will give; Qt widens
// palettes and grey to 32 bits when it scales.
int bytesPerPixel(const QImageReader& reader)
{
    const QImage::Format format = reader.imageFormat();
    if (format == QImage::Format_Invalid)
        return 4;
    return std::max(4, QImage::toPixelFormat(format).bitsPerPixel() / 8);
}

QString text(const std::string& phrase)
{
    return QString::fromStdString(phrase);
}

// One picture through one reader: its headers, then its pixels.
class Reading {
public:
    Reading(const PictureSource& source, const PictureFit& fit) : m_source(source), m_fit(fit), m_reader(source.device)
    {
        if (source.format.isEmpty())
            m_reader.setDecideFormatFromContent(true);
        else
            m_reader.setFormat(source.format);
        m_reader.setAutoTransform(true);
        // The helper's limits bound the decode; Qt's own would refuse an
        // ordinary large photo decoded whole.
        QImageReader::setAllocationLimit(static_cast<int>(PictureLimits::maxDecodeBytes / megabyte));
    }

    PictureAnswer headers();
    PictureAnswer pixels();

private:
    [[nodiscard]] std::optional<JpegFrame> jpegFrame() const;
    [[nodiscard]] int64_t bytesAt(QSize target) const;

    const PictureSource& m_source;
    const PictureFit& m_fit;
    QImageReader m_reader;
    QSize m_declared;
    int m_bytesPerPixel = 4;
    std::optional<JpegFrame> m_jpeg;
};

PictureAnswer Reading::headers()
{
    if (!m_reader.canRead() && !m_source.format.isEmpty() && m_source.device->seek(0)) {
        // A file named for another format (a PNG saved as .jpg): its bytes decide.
        m_reader.setDevice(m_source.device);
        m_reader.setFormat(QByteArray());
        m_reader.setDecideFormatFromContent(true);
    }
    if (!m_reader.canRead())
        return PictureAnswer::refused(QStringLiteral("is not a picture that can be read (%1)").arg(m_reader.errorString()));
    QSize declared = m_reader.size();
    if (!declared.isValid() || declared.isEmpty())
        return PictureAnswer::refused(QStringLiteral("does not say its size"));
    if (turned(m_reader))
        declared.transpose();
    if (area(declared) > PictureLimits::maxPixels)
        return PictureAnswer::refused(text(fmt::format("is too large: {} × {} pixels, more than {} megapixels",
                                                       declared.width(), declared.height(),
                                                       PictureLimits::maxPixels / 1'000'000)),
                                      true);
    m_declared = declared;
    m_bytesPerPixel = bytesPerPixel(m_reader);
    // Whatever its name says: the bytes tell a JPEG.
    m_jpeg = jpegFrame();
    PictureAnswer answer;
    answer.declared = declared;
    // What even the smallest decode holds.
    if (const int64_t least = bytesAt(QSize(1, 1)); least > PictureLimits::maxDecodeBytes) {
        answer.refusal = text(fmt::format("would need {} MB to decode, more than the {} MB allowed", least / megabyte,
                                          PictureLimits::maxDecodeBytes / megabyte));
        answer.beyondLimits = true;
    }
    return answer;
}

std::optional<JpegFrame> Reading::jpegFrame() const
{
    if (!m_source.again || !m_source.again->seek(0))
        return std::nullopt;
    return readJpegFrame(*m_source.again);
}

int64_t Reading::bytesAt(QSize target) const
{
    return decodeBytes(m_declared, target, m_bytesPerPixel, m_reader.supportsOption(QImageIOHandler::ScaledSize),
                       m_jpeg);
}

PictureAnswer Reading::pixels()
{
    PictureAnswer answer;
    answer.declared = m_declared;
    const QSize target = m_fit.decodedSize(m_declared);
    if (const int64_t bytes = bytesAt(target); bytes > PictureLimits::maxDecodeBytes) {
        answer.refusal = text(fmt::format("would need {} MB to decode at {} × {}, more than the {} MB allowed",
                                          bytes / megabyte, target.width(), target.height(),
                                          PictureLimits::maxDecodeBytes / megabyte));
        answer.beyondLimits = true;
        return answer;
    }
    if (target != m_declared) {
        // The reader scales before it turns the picture upright.
        QSize asked = target;
        if (turned(m_reader))
            asked.transpose();
        m_reader.setScaledSize(asked);
    }
    QImage image = m_reader.read();
    if (image.isNull()) {
        answer.refusal = QStringLiteral("could not be decoded (%1)").arg(m_reader.errorString());
        return answer;
    }
    answer.image = m_fit.finish(std::move(image));
    if (answer.image.isNull())
        answer.refusal = QStringLiteral("could not be brought to the size wanted");
    return answer;
}

} // namespace

PictureAnswer readPicture(const PictureSource& source, const PictureFit& fit)
{
    Reading reading(source, fit);
    PictureAnswer answer = reading.headers();
    if (!answer.refusal.isEmpty() || fit.kind() == PictureFit::Kind::headers)
        return answer;
    return reading.pixels();
}

int64_t decodeBytes(QSize declared, QSize target, int bytesPerPixel, bool scalesWhileDecoding,
                    const std::optional<JpegFrame>& jpeg)
{
    const int64_t whole = area(declared) * bytesPerPixel;
    const int64_t wanted = area(target) * bytesPerPixel;
    // A decoder that scales as it goes reaches at most twice the size wanted
    // on each side before the last smooth step down.
    const int64_t pictures =
        scalesWhileDecoding ? std::min(whole, 4 * wanted) + wanted : whole + (target == declared ? 0 : wanted);
    const int64_t coefficients = jpeg && jpeg->buffersWholeImage() ? jpeg->coefficientBytes() : 0;
    return pictures + coefficients;
}

} // namespace qv
