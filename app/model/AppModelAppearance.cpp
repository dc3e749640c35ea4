/*
 * Applies appearance changes to m_background and stores them. Each setter hands a small edit to
 * editBackground, which changes the member, announces it and writes it out; the overloads taking
 * text parse first, then call the typed one. A chosen picture is checked and imported before the
 * settings name it. Changes that bear on the depth effect end with checkDepth, which needs the new
 * settings already written.
 */
#include "app/model/AppModel.h"

#include "app/model/WallpaperChoice.h"
#include "core/store/AppearanceFile.h"
#include "core/store/Depth.h"
#include "core/store/Wallpaper.h"
#include "core/sys/Files.h"

#include <QFileInfo>

namespace qv {

// Settings actions.

void AppModel::editBackground(const std::function<void(BackgroundFile&)>& edit)
{
    edit(m_background);
    // The signal goes out before the write, and even when the edit leaves the value as it was.
    Q_EMIT backgroundChanged();
    writeBackground();
}

void AppModel::writeBackground()
{
    Background::write(m_env.home, m_background);
}

void AppModel::setLayout(SaverLayout layout)
{
    editBackground([layout](BackgroundFile& b) { b.layout = layout; });
}

void AppModel::setLayout(const QString& raw)
{
    // Text that names no known layout changes nothing: no signal, no write.
    if (const auto layout = layoutFromRaw(raw.toStdString()))
        setLayout(*layout);
}

void AppModel::setDepth(bool on)
{
    editBackground([on](BackgroundFile& b) { b.depth = on; });
    // Turning the effect off clears m_depthFor there, so turning it on again prepares even an
    // unchanged path.
    checkDepth();
}

void AppModel::setOwnClock(bool on)
{
    editBackground([on](BackgroundFile& b) { b.ownClock = on; });
}

void AppModel::setGlass(GlassLevel level)
{
    editBackground([level](BackgroundFile& b) { b.glass = level; });
}

void AppModel::setGlass(const QString& raw)
{
    if (const auto level = glassFromRaw(raw.toStdString()))
        setGlass(*level);
}

void AppModel::setBackground(BackgroundFile::Mode mode)
{
    editBackground([mode](BackgroundFile& b) { b.mode = mode; });
    checkDepth();
}

void AppModel::setBackground(const QString& raw)
{
    if (const auto mode = modeFromRaw(raw.toStdString()))
        setBackground(*mode);
}

// Own pictures.

void AppModel::useCatalogItem(const Catalog::Item& item)
{
    (void)useOwnPicture(item.path);
}

void AppModel::useCatalogItem(const QVariantMap& item)
{
    const QString path = item.value(QStringLiteral("path")).toString();
    if (!path.isEmpty())
        (void)useOwnPicture(path.toStdString());
}

QString AppModel::useChosenFile(const QString& chosen)
{
    const std::optional<std::string> path = WallpaperChoice::localPath(chosen);
    const QString name = QFileInfo(path ? QString::fromStdString(*path) : chosen).fileName();
    // The picture is looked into only once it is known to be a regular file:
    // what is not is refused unopened.
    const auto problem = [&] {
        return Background::isVideo(*path) ? std::nullopt : WallpaperChoice::pictureProblem(*path, name);
    };
    QString error;
    // The order matters: the later branches dereference path, and problem() runs only once the
    // tests before it have passed. A missing file isn't caught by the second test and goes on to
    // the later ones.
    if (!path)
        error = tr("Only a file on this computer can be used as the wallpaper.");
    else if (pathExists(*path) && !isRegularFile(*path)) // a FIFO would hold the reading for good
        error = tr("“%1” isn't a regular file (it may be a pipe, a device or a folder), so it can't be used as the "
                   "wallpaper.")
                    .arg(name);
    else if (const std::optional<QString> found = problem())
        error = *found;
    else if (!useOwnPicture(*path))
        error = tr("“%1” couldn't be copied to use as the wallpaper.").arg(name);
    // Success assigns the empty text too, which clears the error of an earlier choice.
    assign(m_chosenFileError, error, &AppModel::chosenFileErrorChanged);
    return error;
}

bool AppModel::useOwnPicture(const std::string& source)
{
    // The import comes first, so a failed one leaves the settings untouched.
    const std::optional<std::string> imported = Background::importImage(m_env.home, *m_env.clock, source);
    if (!imported)
        return false;
    // Path and mode change in one copy, so no listener sees the image mode with the old path.
    BackgroundFile next = m_background;
    next.imagePath = imported;
    next.mode = BackgroundFile::Mode::image;
    assign(m_background, next, &AppModel::backgroundChanged);
    writeBackground();
    checkDepth();
    return true;
}

QString AppModel::chooseFileTitle() const
{
    return WallpaperChoice::title();
}

QStringList AppModel::chooseFileFilters() const
{
    return WallpaperChoice::nameFilters();
}

QUrl AppModel::chooseFileFolder() const
{
    return WallpaperChoice::startFolder();
}

} // namespace qv
