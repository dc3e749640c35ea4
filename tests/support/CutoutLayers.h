#pragma once

#include <QImage>
#include <QPoint>
#include <QQuickWindow>

#include <functional>

namespace qv::test {

// Pictures of a scene to judge its subject cut-out by: as it is shown, with
// the cut-out layer hidden, and with that layer and what sits behind the
// subject (the clock, the title) hidden. Where the last two agree nothing
// sits behind the subject, and there the cut-out should change nothing.
// The layers are shown again afterwards.
struct CutoutLayers {
    QImage shown;
    QImage withoutSubject;
    QImage wallpaper;

    [[nodiscard]] bool behindSubject(int x, int y) const
    {
        return withoutSubject.pixel(x, y) != wallpaper.pixel(x, y);
    }
};

// Null pictures when the scene shows no cut-out layer.
[[nodiscard]] CutoutLayers cutoutLayers(QQuickWindow& window);

// The largest change of a channel from `shown` to `wallpaper` over the
// pixels that `where` picks, where it is, and how many were picked.
struct ChannelChange {
    int largest = 0;
    QPoint at;
    long pixels = 0;
    long beyondRounding = 0; // pixels changed by more than 2
};

[[nodiscard]] ChannelChange channelChange(const CutoutLayers& layers, const std::function<bool(int x, int y)>& where);

} // namespace qv::test
