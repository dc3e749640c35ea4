// Decodes one picture as the application does, for tests that run it from
// where an installed copy would lie: prints the helper it runs, what came of
// the decode ("picture WxH" or "refused: why") and what it logged.
#include "core/sys/ALog.h"
#include "scene/qt/pictures/PictureHelper.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: qv-picture-probe PICTURE\n", stderr);
        return 64;
    }
    const qv::PictureAnswer answer =
        qv::PictureHelper::decode({QString::fromLocal8Bit(argv[1]), {}, qv::PictureFit::within({320, 320})});
    std::printf("helper %s\n", qv::PictureHelper::program().c_str());
    if (answer.image.isNull())
        std::printf("refused: %s\n", answer.refusal.toUtf8().constData());
    else
        std::printf("picture %dx%d\n", answer.image.width(), answer.image.height());
    for (const qv::ALog::Entry& entry : qv::ALog::recent())
        std::printf("log %s\n", entry.message.c_str());
    return 0;
}
