#include "tests/support/WindowPictures.h"

#include "tests/support/QtWait.h"

#include <memory>

namespace qv::test {

bool drawsWithin(QQuickWindow& window, const std::function<bool(const QImage&)>& shows, QImage* shot, int step,
                 int milliseconds)
{
    QImage look;
    const bool drawn = runUntilAskingEvery(
        step,
        [&] {
            look = window.grabWindow();
            return shows(look);
        },
        milliseconds);
    if (shot)
        *shot = look;
    return drawn;
}

bool drawsANewFrame(QQuickWindow& window, int milliseconds)
{
    // Counted on this thread: a threaded render loop swaps on its own.
    const auto swapped = std::make_shared<int>(0);
    const QMetaObject::Connection counting =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [swapped] { ++*swapped; });
    window.update();
    const bool drawn = runUntil([&] { return *swapped > 0; }, milliseconds);
    QObject::disconnect(counting);
    return drawn;
}

} // namespace qv::test
