#include "tests/support/QtWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace qv::test {

bool runUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

bool runUntilAskingEvery(int step, const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds)
        runUntil([] { return false; }, step);
    return done();
}

} // namespace qv::test
