#include "scene/picture/PictureAnswer.h"

#include <QColorSpace>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace qv {

namespace {

constexpr char magic[4] = {'Q', 'V', 'P', '1'};
constexpr uint32_t costlyFlag = 1;
// Far above any reason the helper gives or any colour profile a camera writes.
constexpr uint32_t longestRefusal = 4096;
constexpr uint32_t largestProfile = 4 << 20;

enum class Pixels : uint32_t { none = 0, opaque = 1, withAlpha = 2 };

struct Header {
    char magic[4];
    uint32_t flags;
    int32_t declaredWidth;
    int32_t declaredHeight;
    int32_t width;
    int32_t height;
    Pixels pixels;
    uint32_t refusalBytes;
    uint32_t profileBytes;
};

bool writeAll(int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size, std::chrono::steady_clock::time_point deadline)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        // Rounded up: a wait that ends early would leave the deadline not yet
        // passed, and a helper that stalled taken for one that failed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

QImage::Format formatOf(Pixels pixels)
{
    return pixels == Pixels::withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

bool withinLargest(const Header& header, QSize largest)
{
    if (header.pixels == Pixels::none)
        return header.width == 0 && header.height == 0;
    if (header.pixels != Pixels::opaque && header.pixels != Pixels::withAlpha)
        return false;
    return header.width > 0 && header.height > 0 && header.width <= largest.width() &&
           header.height <= largest.height();
}

} // namespace

PictureAnswer PictureAnswer::refused(QString why, bool costly)
{
    PictureAnswer answer;
    answer.refusal = std::move(why);
    answer.beyondLimits = costly;
    return answer;
}

bool writeAnswer(int fd, const PictureAnswer& answer)
{
    QImage image = answer.image;
    if (!image.isNull())
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QByteArray refusal = answer.refusal.toUtf8().left(longestRefusal);
    const QByteArray profile = image.isNull() || !image.colorSpace().isValid() ? QByteArray()
                                                                               : image.colorSpace().iccProfile();
    Header header{};
    std::memcpy(header.magic, magic, sizeof magic);
    header.flags = answer.beyondLimits ? costlyFlag : 0;
    header.declaredWidth = answer.declared.width();
    header.declaredHeight = answer.declared.height();
    header.width = image.width();
    header.height = image.height();
    header.pixels = image.isNull() ? Pixels::none
                                   : (image.hasAlphaChannel() ? Pixels::withAlpha : Pixels::opaque);
    header.refusalBytes = static_cast<uint32_t>(refusal.size());
    header.profileBytes = profile.size() <= qsizetype(largestProfile) ? static_cast<uint32_t>(profile.size()) : 0;
    return writeAll(fd, &header, sizeof header) && writeAll(fd, refusal.constData(), header.refusalBytes) &&
           writeAll(fd, profile.constData(), header.profileBytes) &&
           (image.isNull() || writeAll(fd, image.constBits(), static_cast<size_t>(image.sizeInBytes())));
}

std::optional<PictureAnswer> readAnswer(int fd, QSize largest, std::chrono::steady_clock::time_point deadline)
{
    Header header{};
    if (!readAll(fd, &header, sizeof header, deadline) || std::memcmp(header.magic, magic, sizeof magic) != 0 ||
        header.refusalBytes > longestRefusal || header.profileBytes > largestProfile || !withinLargest(header, largest))
        return std::nullopt;
    QByteArray refusal(header.refusalBytes, Qt::Uninitialized);
    QByteArray profile(header.profileBytes, Qt::Uninitialized);
    if (!readAll(fd, refusal.data(), static_cast<size_t>(refusal.size()), deadline) ||
        !readAll(fd, profile.data(), static_cast<size_t>(profile.size()), deadline))
        return std::nullopt;
    PictureAnswer answer;
    answer.declared = QSize(header.declaredWidth, header.declaredHeight);
    answer.refusal = QString::fromUtf8(refusal);
    answer.beyondLimits = (header.flags & costlyFlag) != 0;
    if (header.pixels == Pixels::none)
        return answer;
    QImage image(header.width, header.height, formatOf(header.pixels));
    if (image.isNull() || !readAll(fd, image.bits(), static_cast<size_t>(image.sizeInBytes()), deadline))
        return std::nullopt;
    if (!profile.isEmpty())
        image.setColorSpace(QColorSpace::fromIccProfile(profile));
    answer.image = std::move(image);
    return answer;
}

} // namespace qv
