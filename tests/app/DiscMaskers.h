#pragma once

#include "app/wallpaper/ForegroundMasker.h"
#include "tests/support/DiscClip.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace qv::test {

// Finds the disc of a DiscClip by its colour, so that the subject is known
// without any judgement of what stands out; a picture without it gets an
// empty mask.
class DiscMasker final : public ForegroundMasker {
public:
    QImage mask(const QImage& picture) const override
    {
        ++m_calls;
        const QImage rgb = picture.convertToFormat(QImage::Format_RGBX8888);
        QImage mask(rgb.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                mask.scanLine(y)[x] = looksLikeDisc(rgb.constScanLine(y) + 4 * x) ? 255 : 0;
        return mask;
    }
    [[nodiscard]] int calls() const { return m_calls; }

private:
    mutable std::atomic<int> m_calls = 0;
};

// Finds the disc as DiscMasker does, and notes for every call in order
// whether the frame was analysed afresh ('m') or followed from the one
// before ('f'); from frame `loseAt` on, following loses the subject once.
class FollowingMasker final : public ForegroundMasker {
public:
    explicit FollowingMasker(int loseAt = -1) : m_loseAt(loseAt) {}
    QImage mask(const QImage& picture) const override
    {
        m_calls += 'm';
        return m_discs.mask(picture);
    }
    QImage follow(const QImage& picture, const QImage& previous) const override
    {
        EXPECT_EQ(previous.size(), picture.size());
        m_calls += 'f';
        if (std::count(m_calls.begin(), m_calls.end(), 'f') - 1 == m_loseAt) {
            QImage elsewhere(picture.size(), QImage::Format_Grayscale8);
            elsewhere.fill(0);
            return elsewhere;
        }
        return m_discs.mask(picture);
    }
    [[nodiscard]] const std::string& calls() const { return m_calls; }

private:
    int m_loseAt;
    DiscMasker m_discs;
    mutable std::string m_calls;
};

} // namespace qv::test
