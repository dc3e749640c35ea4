#include "tests/support/CutoutLayers.h"

#include <QQuickItem>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace qv::test {

namespace {

constexpr int rounding = 2;

int largestChannelStep(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

CutoutLayers cutoutLayers(QQuickWindow& window)
{
    QQuickItem* root = window.contentItem();
    auto* cutout = root->findChild<QQuickItem*>(QStringLiteral("subjectCutout"));
    if (!cutout || !cutout->isVisible())
        return {};
    std::vector<QQuickItem*> behind;
    for (const char* name : {"clockBehind", "titleBehind"})
        if (auto* item = root->findChild<QQuickItem*>(QString::fromLatin1(name)); item && item->isVisible())
            behind.push_back(item);
    CutoutLayers layers;
    layers.shown = window.grabWindow();
    cutout->setOpacity(0);
    layers.withoutSubject = window.grabWindow();
    for (QQuickItem* item : behind)
        item->setOpacity(0);
    layers.wallpaper = window.grabWindow();
    cutout->setOpacity(1);
    for (QQuickItem* item : behind)
        item->setOpacity(1);
    return layers;
}

ChannelChange channelChange(const CutoutLayers& layers, const std::function<bool(int x, int y)>& where)
{
    ChannelChange change;
    for (int y = 0; y < layers.shown.height(); ++y)
        for (int x = 0; x < layers.shown.width(); ++x) {
            if (!where(x, y))
                continue;
            ++change.pixels;
            const int step = largestChannelStep(layers.shown.pixel(x, y), layers.wallpaper.pixel(x, y));
            change.beyondRounding += step > rounding ? 1 : 0;
            if (step > change.largest) {
                change.largest = step;
                change.at = QPoint(x, y);
            }
        }
    return change;
}

} // namespace qv::test
