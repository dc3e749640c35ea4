#include "scene/qt/PictureDecoding.h"

#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>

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

std::mutex& largeDecodes()
{
    static std::mutex turns;
    return turns;
}

QString text(const std::string& phrase)
{
    return QString::fromStdString(phrase);
}

} // namespace

PictureDecoder::PictureDecoder(const QString& path, FormatFrom from) : m_reader(std::make_unique<QImageReader>(path))
{
    m_reader->setDecideFormatFromContent(from == FormatFrom::content);
    m_reader->setAutoTransform(true);
    // Our own limits below are the ones that count; Qt's would refuse an
    // ordinary large photo decoded whole.
    m_reader->setAllocationLimit(static_cast<int>(PictureLimits::maxDecodeBytes / megabyte));
    readHeaders(path);
}

PictureDecoder::~PictureDecoder() = default;

void PictureDecoder::refuse(QString reason)
{
    m_refusal = std::move(reason);
}

void PictureDecoder::refuseAsTooCostly(QString reason)
{
    refuse(std::move(reason));
    m_beyondLimits = true;
}

// Nothing but the headers is read, and nothing at all of a file that is not
// a regular one: opening a named pipe would wait for a writer for good.
void PictureDecoder::readHeaders(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return refuse(QStringLiteral("is missing"));
    if (!file.isFile())
        return refuse(QStringLiteral("is not a regular file"));
    if (!m_reader->canRead())
        return refuse(QStringLiteral("is not a picture that can be read (%1)").arg(m_reader->errorString()));
    QSize declared = m_reader->size();
    if (!declared.isValid() || declared.isEmpty())
        return refuse(QStringLiteral("does not say its size"));
    if (turned(*m_reader))
        declared.transpose();
    if (area(declared) > PictureLimits::maxPixels)
        return refuseAsTooCostly(text(fmt::format("is too large: {} × {} pixels, more than {} megapixels", declared.width(),
                                       declared.height(), PictureLimits::maxPixels / 1'000'000)));
    m_bytesPerPixel = bytesPerPixel(*m_reader);
    if (m_reader->format() == "jpeg") {
        QFile bytes(path);
        if (bytes.open(QIODevice::ReadOnly))
            m_jpeg = readJpegFrame(bytes);
    }
    m_size = declared;
    if (const int64_t least = workingBytes(); least > PictureLimits::maxDecodeBytes)
        refuseAsTooCostly(text(fmt::format("would need {} MB to decode, more than the {} MB allowed", least / megabyte,
                                PictureLimits::maxDecodeBytes / megabyte)));
}

// What even the smallest decode holds.
int64_t PictureDecoder::workingBytes() const
{
    return decodeBytes(m_size, QSize(1, 1), m_bytesPerPixel, m_reader->supportsOption(QImageIOHandler::ScaledSize),
                       m_jpeg);
}

int64_t PictureDecoder::decodeBytes(QSize declared, QSize target, int bytesPerPixel, bool scalesWhileDecoding,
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

QImage PictureDecoder::decode(QSize size)
{
    if (!usable())
        return {};
    const bool smaller = size.isValid() && !size.isEmpty() && size.width() <= m_size.width() &&
                         size.height() <= m_size.height() && size != m_size;
    const QSize target = smaller ? size : m_size;
    const int64_t bytes = decodeBytes(m_size, target, m_bytesPerPixel,
                                      m_reader->supportsOption(QImageIOHandler::ScaledSize), m_jpeg);
    if (bytes > PictureLimits::maxDecodeBytes) {
        refuseAsTooCostly(text(fmt::format("would need {} MB to decode at {} × {}, more than the {} MB allowed",
                                bytes / megabyte, target.width(), target.height(),
                                PictureLimits::maxDecodeBytes / megabyte)));
        return {};
    }
    std::unique_lock turn(largeDecodes(), std::defer_lock);
    if (bytes > PictureLimits::largeDecodeBytes)
        turn.lock();
    if (smaller) {
        // The reader scales before it turns the picture upright.
        QSize asked = target;
        if (turned(*m_reader))
            asked.transpose();
        m_reader->setScaledSize(asked);
    }
    QImage image = m_reader->read();
    if (image.isNull())
        refuse(QStringLiteral("could not be decoded (%1)").arg(m_reader->errorString()));
    return image;
}

QImage PictureDecoder::decodeWithin(int longest)
{
    const QImage image = decode(fittedSize(m_size, longest));
    if (image.isNull() || std::max(image.width(), image.height()) <= longest)
        return image;
    return image.scaled(fittedSize(image.size(), longest), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage PictureDecoder::decodeCovering(QSize size)
{
    if (!usable() || !size.isValid() || size.isEmpty())
        return decode();
    const double scale =
        std::max(double(size.width()) / m_size.width(), double(size.height()) / m_size.height());
    if (scale >= 1)
        return decode();
    return decode(QSize(std::max(1, static_cast<int>(std::ceil(m_size.width() * scale))),
                        std::max(1, static_cast<int>(std::ceil(m_size.height() * scale)))));
}

QSize fittedSize(QSize size, int longest)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= longest)
        return size;
    const double scale = double(longest) / longer;
    return QSize(std::max(1, int(std::lround(size.width() * scale))), std::max(1, int(std::lround(size.height() * scale))));
}

QImage decodeFilling(const QString& path, QSize size)
{
    return filling(PictureDecoder(path).decodeCovering(size), size);
}

QImage filling(const QImage& picture, QSize size)
{
    if (picture.isNull())
        return {};
    const QImage image = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((image.width() - size.width()) / 2, (image.height() - size.height()) / 2, size.width(),
                     size.height());
    return image.copy(crop).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace qv
