// quorvalent-picture: decodes one picture for the application, within hard
// limits, and hands it back at the size it is wanted.
//   -p pid        the application's process, which this one does not outlive
//   -f fit        headers, within or filling
//   -s WxH        the box or area of the fit
//   -t format     the format by name (a file's extension); else by the bytes
//   -b            background work, at background priority
// The picture comes on standard input, a regular file; the answer goes to
// standard output. Whatever the picture says of itself, the decode holds at
// most PictureLimits::maxDecodeBytes beyond what this program takes before it
// decodes, and takes at most PictureLimits::maxDecodeSeconds of processor
// time: past either the kernel stops it, and the application takes that as a
// refusal.

#include "core/sys/BackgroundPriority.h"
#include "scene/picture/FailedAllocations.h"
#include "scene/picture/PictureLimits.h"
#include "scene/picture/PictureReading.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QThreadPool>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct Options {
    pid_t parent = 0;
    qv::PictureFit fit = qv::PictureFit::headers();
    QByteArray format;
    bool background = false;
};

// Worker threads that scale and convert pictures need little stack, and every
// thread's stack counts against the cap.
constexpr int workerStack = 512 * 1024;

template <typename Number>
bool parseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

bool parseSize(std::string_view text, QSize& size)
{
    const size_t x = text.find('x');
    int width = 0;
    int height = 0;
    if (x == std::string_view::npos || !parseNumber(text.substr(0, x), width) ||
        !parseNumber(text.substr(x + 1), height))
        return false;
    size = QSize(width, height);
    return true;
}

std::optional<qv::PictureFit> fitNamed(std::string_view name, QSize size)
{
    if (name == "headers")
        return qv::PictureFit::headers();
    if (name == "within")
        return qv::PictureFit::within(size);
    if (name == "filling")
        return qv::PictureFit::filling(size);
    return std::nullopt;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    std::string_view fit;
    QSize size;
    int option;
    while ((option = ::getopt(argc, argv, "p:f:s:t:b")) != -1) {
        switch (option) {
        case 'p':
            if (!parseNumber(std::string_view(optarg), options.parent))
                return false;
            break;
        case 'f':
            fit = optarg;
            break;
        case 's':
            if (!parseSize(optarg, size))
                return false;
            break;
        case 't':
            options.format = QByteArray(optarg);
            break;
        case 'b':
            options.background = true;
            break;
        default:
            return false;
        }
    }
    const std::optional<qv::PictureFit> named = fitNamed(fit, size);
    if (!named || !named->valid() || optind != argc || options.parent <= 0)
        return false;
    options.fit = *named;
    return true;
}

// Ends with the application, however it ends; and not at all if it already has.
bool tiedToParent(pid_t parent)
{
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

bool limitProcessor(const qv::PictureFit& fit)
{
    const rlimit none{0, 0};
    const rlim_t seconds = fit.kind() == qv::PictureFit::Kind::headers ? qv::PictureLimits::maxHeaderSeconds
                                                                          : qv::PictureLimits::maxDecodeSeconds;
    // Past the soft limit SIGXCPU ends it, past the hard one SIGKILL.
    const rlimit processor{seconds, seconds + 1};
    return ::setrlimit(RLIMIT_CORE, &none) == 0 && ::setrlimit(RLIMIT_CPU, &processor) == 0;
}

// The address space taken now: the program, Qt, the decoder's plugin.
rlim_t addressSpace()
{
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

void limitMemory()
{
    const rlim_t taken = addressSpace();
    const rlimit memory{taken + qv::PictureLimits::maxDecodeBytes, taken + qv::PictureLimits::maxDecodeBytes};
    if (taken == 0 || ::setrlimit(RLIMIT_AS, &memory) != 0)
        throw std::runtime_error("cannot limit its memory");
}

qv::PictureAnswer decode(const Options& options)
{
    QFile picture;
    QFile again(QStringLiteral("/proc/self/fd/0"));
    if (!picture.open(STDIN_FILENO, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return qv::PictureAnswer::refused(QStringLiteral("cannot be read"));
    (void)again.open(QIODevice::ReadOnly);
    qv::PictureAnswer answer;
    try {
        limitMemory();
        answer = qv::readPicture({&picture, &again, options.format}, options.fit);
    } catch (const std::bad_alloc&) {
        answer = qv::PictureAnswer::refused(QStringLiteral("could not be decoded"));
    } catch (const std::exception& error) {
        return qv::PictureAnswer::refused(QStringLiteral("could not be decoded: %1").arg(QString::fromUtf8(error.what())));
    }
    if (answer.image.isNull() && qv::anAllocationFailed()) {
        answer.refusal = QStringLiteral("would need more than the %1 MB allowed to decode")
                             .arg(qv::PictureLimits::maxDecodeBytes >> 20);
        answer.beyondLimits = true;
    }
    return answer;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs("usage: quorvalent-picture -p pid -f headers|within|filling [-s WxH] [-t format] [-b]\n", stderr);
        return 64;
    }
    if (!tiedToParent(options.parent) || !limitProcessor(options.fit))
        return 1;
    if (options.background)
        qv::enterBackgroundPriority();
    // One heap for every thread: each arena of its own would reserve 64 MB
    // of the capped address space.
    (void)::mallopt(M_ARENA_MAX, 1);
    // Some decoders (SVG's text) need fonts, which need an application;
    // this one shows nothing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    QThreadPool::globalInstance()->setStackSize(workerStack);
    // Every image plugin and the library behind it is loaded before the cap
    // is set, so that the cap is what the picture costs: a decoder may set
    // aside the picture's whole canvas while it reads the headers.
    (void)QImageReader::supportedImageFormats();
    const qv::PictureAnswer answer = decode(options);
    return qv::writeAnswer(STDOUT_FILENO, answer) ? 0 : 1;
}
