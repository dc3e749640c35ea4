#include "scene/qt/pictures/PictureDecoding.h"

#include <QFileInfo>
#include <QImageReader>

namespace qv {

namespace {

bool isResource(const QString& path)
{
    return path.startsWith(QLatin1Char(':'));
}

// The application's own pictures, built into it: small, and known.
PictureAnswer readResource(const QString& path, const PictureFit& fit)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return PictureAnswer::refused(QStringLiteral("is not a picture that can be read (%1)").arg(reader.errorString()));
    PictureAnswer answer;
    answer.declared = image.size();
    if (fit.kind() != PictureFit::Kind::headers)
        answer.image = fit.finish(std::move(image));
    return answer;
}

QByteArray formatByName(const QString& path)
{
    return QFileInfo(path).suffix().toLower().toLatin1();
}

} // namespace

PictureDecoder::PictureDecoder(QString path, FormatFrom from, Lane lane)
    : m_path(std::move(path)), m_from(from), m_lane(lane)
{
}

bool PictureDecoder::check()
{
    (void)answer(PictureFit::headers());
    return usable();
}

QImage PictureDecoder::decodeWithin(QSize box)
{
    return answer(PictureFit::within(box));
}

QImage PictureDecoder::decodeFilling(QSize size)
{
    const QImage picture = answer(PictureFit::filling(size));
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage PictureDecoder::answer(const PictureFit& fit)
{
    if (isResource(m_path)) {
        m_answer = readResource(m_path, fit);
    } else {
        const QByteArray format = m_from == FormatFrom::name ? formatByName(m_path) : QByteArray();
        m_answer = PictureHelper::decode({m_path, format, fit, m_lane});
    }
    return std::exchange(m_answer.image, QImage());
}

QImage decodeFilling(const QString& path, QSize size)
{
    return PictureDecoder(path).decodeFilling(size);
}

QImage filling(const QImage& picture, QSize size)
{
    if (picture.isNull() || !size.isValid() || size.isEmpty())
        return {};
    return PictureFit::filling(size).finish(picture).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace qv
