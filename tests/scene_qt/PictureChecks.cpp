#include "tests/scene_qt/PictureChecks.h"

#include <QRandomGenerator>
#include <QString>

#include <sys/resource.h>

namespace qv::test {

QImage noise(QSize size, quint32 seed, int clearOneIn)
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const bool clear = clearOneIn > 0 && random.bounded(clearOneIn) == 0;
            const auto alpha = clear ? 0 : static_cast<int>(random.bounded(256));
            line[x] = qRgba(static_cast<int>(random.bounded(alpha + 1)), static_cast<int>(random.bounded(alpha + 1)),
                            static_cast<int>(random.bounded(alpha + 1)), alpha);
        }
    }
    return image;
}

std::string firstDifference(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("at %1,%2: %3 for %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QChar('0'))
                    .arg(b.pixel(x, y), 8, 16, QChar('0'))
                    .toStdString();
    return "none";
}

long waits()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

} // namespace qv::test
