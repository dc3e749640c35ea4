#include "app/model/QtMainLoop.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cmath>

namespace qv {

namespace {

// The Qt objects are deleted by the event loop, never at once: a handle may be
// dropped from inside the very signal its object is emitting.
class QtTimer final : public Timer {
public:
    QtTimer(double intervalSeconds, std::function<void()> action) : m_timer(new QTimer)
    {
        m_timer->setInterval(static_cast<int>(std::lround(intervalSeconds * 1000)));
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(action));
        m_timer->start();
    }
    ~QtTimer() override
    {
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }

private:
    QTimer* m_timer;
};

class QtReadWatch final : public ReadWatch {
public:
    QtReadWatch(int fd, std::function<void()> action) : m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read))
    {
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [action = std::move(action)] { action(); });
    }
    ~QtReadWatch() override
    {
        m_notifier->setEnabled(false);
        m_notifier->disconnect();
        m_notifier->deleteLater();
    }

private:
    QSocketNotifier* m_notifier;
};

} // namespace

QtMainLoop::QtMainLoop() = default;
QtMainLoop::~QtMainLoop() = default;

std::unique_ptr<Timer> QtMainLoop::repeat(double intervalSeconds, std::function<void()> action)
{
    return std::make_unique<QtTimer>(intervalSeconds, std::move(action));
}

std::unique_ptr<ReadWatch> QtMainLoop::watchReadable(int fd, std::function<void()> action)
{
    return std::make_unique<QtReadWatch>(fd, std::move(action));
}

void QtMainLoop::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(&m_context, std::move(work), Qt::QueuedConnection);
}

} // namespace qv
