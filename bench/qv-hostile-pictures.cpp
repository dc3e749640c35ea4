// Writes the pictures that bench/wallpaper-memory measures the application
// on, and prints their paths, one a line:
//   qv-hostile-pictures DIR
// Those whose decode once took the application past its bounds, progressive
// JPEGs of a few hundred bytes whose headers claim 20000×20000 and
// 46000×46000 pixels, and an ordinary 8000×6000 photo.
#include "tests/support/HostilePictures.h"
#include "tests/support/PictureFiles.h"

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: qv-hostile-pictures DIR\n", stderr);
        return 2;
    }
    // The WebP frame is written through Qt's image plugins.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    std::vector<qv::test::HostilePicture> pictures = qv::test::hostilePictures();
    pictures.push_back({"bomb-20000.jpg", qv::test::progressiveJpegClaiming({20000, 20000})});
    pictures.push_back({"bomb-46000.jpg", qv::test::progressiveJpegClaiming({46000, 46000})});
    pictures.push_back({"photo-8000x6000.jpg", qv::test::photoJpeg({8000, 6000}, 85)});
    for (const qv::test::HostilePicture& picture : pictures) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(picture.name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(picture.bytes) != picture.bytes.size()) {
            std::fprintf(stderr, "qv-hostile-pictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
