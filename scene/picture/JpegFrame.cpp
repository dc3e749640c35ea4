#include "scene/picture/JpegFrame.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint8_t startOfImage = 0xD8;
constexpr uint8_t startOfScan = 0xDA;

// Start-of-frame markers C0 to CF, but for C4 (Huffman tables), C8 (reserved)
// and CC (arithmetic conditioning), which share the range.
bool isFrameHeader(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// C2, C6, CA and CE: the progressive processes, Huffman or arithmetic,
// differential or not.
bool isProgressive(uint8_t marker)
{
    return (marker & 0x03) == 0x02;
}

// Markers that stand alone, without a length: restarts, the image's start and
// end, and TEM.
bool standsAlone(uint8_t marker)
{
    return (marker >= 0xD0 && marker <= 0xD9) || marker == 0x01;
}

int64_t roundedUp(int64_t value, int64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

int64_t ceilDiv(int64_t value, int64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

std::optional<uint8_t> nextByte(QIODevice& device)
{
    char byte = 0;
    if (!device.getChar(&byte))
        return std::nullopt;
    return static_cast<uint8_t>(byte);
}

std::optional<uint16_t> nextWord(QIODevice& device)
{
    const auto high = nextByte(device);
    const auto low = nextByte(device);
    if (!high || !low)
        return std::nullopt;
    return static_cast<uint16_t>(*high << 8 | *low);
}

// The marker after any fill bytes; nothing when the bytes are not at a marker.
std::optional<uint8_t> nextMarker(QIODevice& device)
{
    if (nextByte(device) != 0xFF)
        return std::nullopt;
    std::optional<uint8_t> marker = nextByte(device);
    while (marker == 0xFF)
        marker = nextByte(device);
    return marker;
}

std::optional<JpegFrame> frameOf(const QByteArray& body, bool progressive)
{
    // precision, height, width, component count, then three bytes a component
    if (body.size() < 6)
        return std::nullopt;
    const auto byte = [&](int at) { return static_cast<uint8_t>(body[at]); };
    JpegFrame frame;
    frame.progressive = progressive;
    frame.height = byte(1) << 8 | byte(2);
    frame.width = byte(3) << 8 | byte(4);
    const int count = byte(5);
    if (count == 0 || body.size() < 6 + 3 * count)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const uint8_t sampling = byte(6 + 3 * i + 1);
        const int horizontal = sampling >> 4;
        const int vertical = sampling & 0x0F;
        if (horizontal == 0 || vertical == 0)
            return std::nullopt;
        frame.components.push_back({horizontal, vertical});
    }
    return frame;
}

} // namespace

bool JpegFrame::buffersWholeImage() const
{
    return progressive || firstScanComponents < static_cast<int>(components.size());
}

int64_t JpegFrame::coefficientBytes() const
{
    int maxHorizontal = 1;
    int maxVertical = 1;
    for (const Component& c : components) {
        maxHorizontal = std::max(maxHorizontal, c.horizontal);
        maxVertical = std::max(maxVertical, c.vertical);
    }
    constexpr int64_t blockBytes = 64 * 2;
    int64_t bytes = 0;
    for (const Component& c : components) {
        const int64_t across = roundedUp(ceilDiv(int64_t(width) * c.horizontal, 8 * int64_t(maxHorizontal)), c.horizontal);
        const int64_t down = roundedUp(ceilDiv(int64_t(height) * c.vertical, 8 * int64_t(maxVertical)), c.vertical);
        bytes += across * down * blockBytes;
    }
    return bytes;
}

std::optional<JpegFrame> readJpegFrame(QIODevice& device, int64_t limit)
{
    if (nextMarker(device) != startOfImage)
        return std::nullopt;
    std::optional<JpegFrame> frame;
    while (device.pos() < limit) {
        const std::optional<uint8_t> marker = nextMarker(device);
        if (!marker)
            break;
        if (standsAlone(*marker))
            continue;
        const std::optional<uint16_t> length = nextWord(device);
        if (!length || *length < 2)
            break;
        const int64_t bodyLength = *length - 2;
        if (isFrameHeader(*marker) && !frame) {
            const QByteArray body = device.read(bodyLength);
            if (body.size() != bodyLength || !(frame = frameOf(body, isProgressive(*marker))))
                return std::nullopt;
            continue;
        }
        if (*marker == startOfScan) {
            if (frame)
                frame->firstScanComponents = nextByte(device).value_or(0);
            break;
        }
        if (!device.seek(device.pos() + bodyLength))
            break;
    }
    return frame;
}

} // namespace qv
