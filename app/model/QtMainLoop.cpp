#include "app/model/QtMainLoop.h"

#include <QTimer>

#include <cmath>

namespace qv {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer(double intervalSeconds, std::function<void()> action)
    {
        m_timer.setInterval(static_cast<int>(std::lround(intervalSeconds * 1000)));
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(action));
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

QtMainLoop::QtMainLoop() = default;
QtMainLoop::~QtMainLoop() = default;

std::unique_ptr<Timer> QtMainLoop::repeat(double intervalSeconds, std::function<void()> action)
{
    return std::make_unique<QtTimer>(intervalSeconds, std::move(action));
}

void QtMainLoop::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(&m_context, std::move(work), Qt::QueuedConnection);
}

} // namespace qv
