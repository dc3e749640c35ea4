#include "app/model/WallpaperChoice.h"

#include "core/store/Wallpaper.h"
#include "scene/qt/pictures/PictureDecoding.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QStandardPaths>

namespace qv::WallpaperChoice {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("WallpaperChoice", text);
}

// File dialogs on Linux match patterns case by case: a camera's ".JPG"
// would be hidden behind "*.jpg" alone.
QStringList patterns(const QStringList& extensions)
{
    QStringList list;
    for (const QString& extension : extensions)
        list << QStringLiteral("*.") + extension.toLower() << QStringLiteral("*.") + extension.toUpper();
    return list;
}

QStringList pictureExtensions()
{
    QStringList list;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        list << QString::fromLatin1(format);
    return list;
}

QStringList videoExtensions()
{
    QStringList list;
    for (const std::string& extension : Background::videoExtensions())
        list << QString::fromStdString(extension);
    return list;
}

QString filter(const QString& name, const QStringList& extensions)
{
    return name + QStringLiteral(" (") + patterns(extensions).join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

QString title()
{
    return tr("Choose a Picture or Video");
}

QStringList nameFilters()
{
    const QStringList pictures = pictureExtensions();
    const QStringList videos = videoExtensions();
    return {filter(tr("Pictures and Videos"), pictures + videos), filter(tr("Pictures"), pictures),
            filter(tr("Videos"), videos)};
}

QUrl startFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const bool exists = !pictures.isEmpty() && QDir(pictures).exists();
    return QUrl::fromLocalFile(exists ? pictures : QDir::homePath());
}

std::optional<std::string> localPath(const QString& chosen)
{
    const QUrl url(chosen);
    QString path;
    if (url.isLocalFile())
        path = url.toLocalFile();
    else if (chosen.startsWith(QLatin1Char('/')))
        path = chosen;
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::optional<QString> pictureProblem(const std::string& path, const QString& name)
{
    PictureDecoder picture(QString::fromStdString(path));
    if (picture.check())
        return std::nullopt;
    if (picture.beyondLimits())
        return tr("“%1” %2.").arg(name, picture.refusal());
    return tr("“%1” couldn't be opened as a picture.").arg(name);
}

} // namespace qv::WallpaperChoice
