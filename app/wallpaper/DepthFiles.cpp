#include "app/wallpaper/DepthFiles.h"

#include "core/store/AtomicWrite.h"
#include "core/store/Depth.h"
#include "core/store/StateFolder.h"
#include "core/sys/Files.h"

#include <QImageWriter>
#include <QSaveFile>
#include <QUuid>

#include <exception>

namespace qv::DepthFiles {

std::string makeFolder(const std::string& home)
{
    const std::string folder = Depth::folder(home);
    try {
        Background::makeDir(home);
        makeFolders(folder, 0700);
    } catch (const std::exception&) {
        // The write of the file that needs it fails too.
    }
    return folder;
}

namespace {

constexpr int stemAttempts = 8;

} // namespace

std::optional<std::string> freshStem(const std::function<bool(const std::string& stem)>& isFree)
{
    for (int attempt = 0; attempt < stemAttempts; ++attempt) {
        std::string stem = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper().toStdString();
        if (isFree(stem))
            return stem;
    }
    return std::nullopt;
}

bool writePng(const QImage& image, const std::string& path)
{
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, "png");
    return writer.write(image) && file.commit();
}

} // namespace qv::DepthFiles
