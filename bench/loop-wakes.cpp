// What the event loop itself costs a wake-up, with the application's load at
// rest: a precise 33 ms timer (the shimmer's steps), three one-second timers
// on one wake-up (the tick, the scene's second, the hang watchdog's beat) and
// two descriptors watched that never become readable (the quit signals, the
// agents' folders). Nothing is done when they fire, so what is measured is
// the dispatcher's own work, system calls included: Qt's glib dispatcher by
// default, Qt's own with QT_NO_GLIB=1.
//   build/bench/loop-wakes [--seconds N]
// Prints the dispatcher, the wake-ups and the processor time a wake-up. For a
// steadier figure run it under callgrind, counting only the loop:
//   valgrind --tool=callgrind --toggle-collect='*runMeasuredLoop*' build/bench/loop-wakes
// and divide the instructions by the wake-ups it prints.
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

double processorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Counts {
    long steps = 0;
    long ticks = 0;
};

// Kept out of line so that callgrind can count it alone.
__attribute__((noinline)) void runMeasuredLoop(QGuiApplication& app)
{
    QGuiApplication::exec();
    (void)app;
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 10;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atoi(argv[i + 1]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    Counts counts;
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    step.setInterval(33);
    QObject::connect(&step, &QTimer::timeout, [&counts] { ++counts.steps; });
    std::vector<std::unique_ptr<QTimer>> seconds1;
    for (int i = 0; i < 3; ++i) {
        auto timer = std::make_unique<QTimer>();
        timer->setInterval(1000);
        QObject::connect(timer.get(), &QTimer::timeout, [&counts] { ++counts.ticks; });
        seconds1.push_back(std::move(timer));
    }
    std::vector<std::unique_ptr<QSocketNotifier>> quiet;
    for (int i = 0; i < 2; ++i)
        quiet.push_back(std::make_unique<QSocketNotifier>(::eventfd(0, EFD_CLOEXEC), QSocketNotifier::Read));

    // A second to settle, then the measured span.
    double startedAt = 0;
    Counts atStart;
    QTimer::singleShot(1000, [&] {
        startedAt = processorSeconds();
        atStart = counts;
    });
    QTimer::singleShot(1000 + seconds * 1000, [] { QCoreApplication::quit(); });
    step.start();
    for (auto& timer : seconds1)
        timer->start();
    runMeasuredLoop(app);

    const double used = processorSeconds() - startedAt;
    const long steps = counts.steps - atStart.steps;
    const long ticks = counts.ticks - atStart.ticks;
    const long wakes = steps + ticks / 3;
    std::printf("%s: %ld steps and %ld one-second timers in %d s, about %ld wake-ups; %.1f µs of processor a wake-up\n",
                QAbstractEventDispatcher::instance()->metaObject()->className(), steps, ticks, seconds, wakes,
                wakes > 0 ? used / static_cast<double>(wakes) * 1e6 : 0.0);
    return 0;
}
