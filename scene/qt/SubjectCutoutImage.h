#pragma once

#include "scene/qt/LatestLoad.h"
#include "scene/qt/WallpaperImages.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>


namespace qv {

// The wallpaper's subject cut-out as the scene draws it over the clock or
// title behind the subject, filling the size as the wallpaper does, in two
// pictures. Under the bottom shade: the cut-out with the wallpaper's bottom
// shade laid over the subject alone, so that the subject matches the shaded
// picture around it. Under the side layouts' shade as well: the wallpaper
// itself as those layouts draw it (the picture, the bottom shade, the side
// shade's blurred copy and darkening), wherever the cut-out is opaque, so
// that the subject is exactly what the wallpaper shows there; none while the
// wallpaper has no picture. Made off the main thread; the last pictures stay
// until the next load ends, and a path that cannot be read leaves none.
class SubjectCutoutImage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QSize size READ size WRITE setSize NOTIFY sizeChanged)
    // The wallpaper's picture and side-shade copy.
    Q_PROPERTY(qv::WallpaperImages* wallpaper READ wallpaper WRITE setWallpaper NOTIFY wallpaperChanged)
    Q_PROPERTY(QImage picture READ picture NOTIFY pictureChanged)
    Q_PROPERTY(QImage sidePicture READ sidePicture NOTIFY pictureChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY pictureChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Pictures {
        QImage picture;     // under the bottom shade
        QImage sidePicture; // the wallpaper under its bottom and side shades
    };

    explicit SubjectCutoutImage(QObject* parent = nullptr);
    ~SubjectCutoutImage() override;

    [[nodiscard]] const QString& path() const { return m_path; }
    void setPath(const QString& path);
    [[nodiscard]] QSize size() const { return m_size; }
    void setSize(QSize size);
    [[nodiscard]] WallpaperImages* wallpaper() const { return m_wallpaper; }
    void setWallpaper(WallpaperImages* wallpaper);
    [[nodiscard]] const QImage& picture() const { return m_pictures.picture; }
    [[nodiscard]] const QImage& sidePicture() const { return m_pictures.sidePicture; }
    [[nodiscard]] bool loaded() const { return !m_pictures.picture.isNull(); }
    [[nodiscard]] bool busy() const { return m_busy; }

    // The cut-out filling `size` under the bottom shade; null when the file
    // cannot be read.
    [[nodiscard]] static QImage make(const QString& path, QSize size);
    // The wallpaper's picture under the bottom shade, the side shade's
    // blurred copy `sideBlur` (none for none) and its darkening, kept where
    // `cutout` is opaque, at the cut-out's size; null without a picture.
    [[nodiscard]] static QImage underSideShade(const QImage& cutout, const QImage& picture, const QImage& sideBlur);

Q_SIGNALS:
    void pathChanged();
    void sizeChanged();
    void wallpaperChanged();
    void pictureChanged();
    void busyChanged();
    // A picture of a new path arrived: the layer fades it in. A new size of
    // the same picture, or a new wallpaper picture, arrives without it.
    void arrived();

private:
    void reload();
    void reshade();
    void finished(const QString& path, Pictures pictures);
    void setBusy(bool busy);
    [[nodiscard]] QImage wallpaperPicture() const;
    [[nodiscard]] QImage wallpaperBlur() const;

    QString m_path;
    QSize m_size;
    QPointer<WallpaperImages> m_wallpaper;
    QMetaObject::Connection m_wallpaperConnection;
    Pictures m_pictures;
    QString m_shownPath;
    bool m_busy = false;
    LatestLoad<Pictures> m_load;
};

} // namespace qv
