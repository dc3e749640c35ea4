#pragma once

#include "scene/qt/pictures/LatestLoad.h"
#include "scene/qt/pictures/WallpaperImages.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>


namespace qv {

// The wallpaper's subject as the scene draws it over the clock or title
// behind the subject: the wallpaper itself as the scene draws it, kept where
// the cut-out is opaque, so that the subject is exactly what the wallpaper
// shows there and changes nothing elsewhere. Only the cut-out's opacity is
// taken from its file: its colours, scaled apart from the wallpaper's and
// capped in size by the depth preparation, would not match the wallpaper at
// the subject's edge. Two pictures: under the bottom shade, and under the
// side layouts' shade as well (the side shade's blurred copy and
// darkening); none while the wallpaper has no picture. Made off the main
// thread; the last pictures stay until the next load ends, and a path that
// cannot be read leaves none.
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
    // The wallpaper's shades that lie over the subject where it is: the
    // bottom shade in every layout, the side shade in the lyrics and queue
    // layouts.
    enum class Shades { bottom, bottomAndSide };

    // What the subject is made of, as WallpaperImages gives it.
    struct Wallpaper {
        QImage picture;
        QImage sideBlur; // the side shade's blurred copy
    };

    struct Pictures {
        QImage opacity;     // the cut-out's, filling the size
        QImage picture;     // under the bottom shade
        QImage sidePicture; // under the bottom and side shades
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

    // The cut-out's opacity filling `size` as the wallpaper does (alpha
    // only); null when the file cannot be read.
    [[nodiscard]] static QImage opacityOf(const QString& path, QSize size);
    // The wallpaper's picture under `shades`, kept where `opacity` is
    // opaque, at its size; null without a picture.
    [[nodiscard]] static QImage subject(const QImage& opacity, const Wallpaper& wallpaper, Shades shades);

Q_SIGNALS:
    void pathChanged();
    void sizeChanged();
    void wallpaperChanged();
    void pictureChanged();
    void busyChanged();
    // A picture of a new path arrived, or the first once the wallpaper has
    // one: the layer fades it in. A new size of the same picture, or a new
    // wallpaper picture under a subject already shown, arrives without it.
    void arrived();

private:
    void reload();
    void reshade();
    void followWallpaper();
    void finished(const QString& path, Pictures pictures);
    void setBusy(bool busy);
    [[nodiscard]] Wallpaper wallpaperNow() const;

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
