#pragma once

#include "app/wallpaper/ForegroundMasker.h"

#include <QImage>

#include <algorithm>

namespace qv::test {

// Its subject is the top quarter of any picture, or nothing.
class QuarterMasker final : public ForegroundMasker {
public:
    explicit QuarterMasker(bool finds = true) : m_finds(finds) {}
    QImage mask(const QImage& picture) const override
    {
        if (!m_finds)
            return {};
        QImage mask(picture.size(), QImage::Format_Grayscale8);
        mask.fill(0);
        for (int y = 0; y < picture.height() / 4; ++y)
            std::fill_n(mask.scanLine(y), picture.width(), 255);
        return mask;
    }

private:
    bool m_finds;
};

} // namespace qv::test
