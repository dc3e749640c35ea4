#include "scene/picture/PictureFit.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

QSize scaled(QSize size, double scale, double (*round)(double))
{
    if (scale >= 1)
        return size;
    return QSize(std::max(1, static_cast<int>(round(size.width() * scale))),
                 std::max(1, static_cast<int>(round(size.height() * scale))));
}

bool smallerThan(QSize image, QSize size)
{
    return image.width() < size.width() || image.height() < size.height();
}

} // namespace

bool PictureFit::valid() const
{
    return m_kind == Kind::headers || (m_size.isValid() && !m_size.isEmpty());
}

QSize PictureFit::decodedSize(QSize declared) const
{
    switch (m_kind) {
    case Kind::headers:
        return {};
    case Kind::within:
        return fittedWithin(declared, m_size);
    case Kind::filling:
        return covering(declared, m_size);
    }
    return {};
}

QImage PictureFit::finish(QImage decoded) const
{
    if (decoded.isNull() || m_kind == Kind::headers)
        return decoded;
    if (m_kind == Kind::within) {
        const QSize wanted = fittedWithin(decoded.size(), m_size);
        return wanted == decoded.size() ? decoded
                                        : decoded.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A filling picture covers the area exactly, made larger if it must be;
    // what it has over is cut evenly.
    if (decoded.size() != covering(decoded.size(), m_size) || smallerThan(decoded.size(), m_size))
        decoded = decoded.scaled(m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    if (decoded.size() == m_size)
        return decoded;
    const QRect crop((decoded.width() - m_size.width()) / 2, (decoded.height() - m_size.height()) / 2,
                     m_size.width(), m_size.height());
    return decoded.copy(crop);
}

QSize fittedSize(QSize size, int longest)
{
    return fittedWithin(size, {longest, longest});
}

QSize fittedWithin(QSize size, QSize box)
{
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    return scaled(size, scale, std::round);
}

QSize covering(QSize size, QSize area)
{
    const double scale = std::max(double(area.width()) / size.width(), double(area.height()) / size.height());
    return scaled(size, scale, std::ceil);
}

} // namespace qv
