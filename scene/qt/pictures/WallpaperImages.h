#pragma once

#include "scene/qt/pictures/LatestLoad.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>


namespace qv {

// The wallpaper picture and the copies the scene draws from it, decoded and
// blurred off the main thread once per picture and size: the picture itself
// (filling the size, centred, cropped), the two glass backdrops and the side
// shade's blurred copy. For a video the picture is its poster frame, which
// the video covers: it feeds the copies only. Until a load ends the previous
// pictures stay.
class WallpaperImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QSize size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QImage picture READ picture NOTIFY imagesChanged)
    // The still picture that the last load replaced, for the view to fade it
    // out; none after a video's poster, or once forgotten.
    Q_PROPERTY(QImage previousPicture READ previousPicture NOTIFY previousChanged)
    // Its glass backdrops, for the glass to fade from them as the picture fades.
    Q_PROPERTY(QImage previousClearGlass READ previousClearGlass NOTIFY previousChanged)
    Q_PROPERTY(QImage previousRegularGlass READ previousRegularGlass NOTIFY previousChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY previousChanged)
    Q_PROPERTY(QImage clearGlass READ clearGlass NOTIFY imagesChanged)
    Q_PROPERTY(QImage regularGlass READ regularGlass NOTIFY imagesChanged)
    Q_PROPERTY(QImage sideBlur READ sideBlur NOTIFY imagesChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY imagesChanged)
    Q_PROPERTY(bool poster READ poster NOTIFY imagesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Set {
        QImage picture;
        QImage clearGlass;
        QImage regularGlass;
        QImage sideBlur;
        bool poster = false; // the picture is a video's first frame
    };

    explicit WallpaperImages(QObject* parent = nullptr);
    ~WallpaperImages() override;

    [[nodiscard]] const QString& path() const { return m_path; }
    void setPath(const QString& path);
    [[nodiscard]] QSize size() const { return m_size; }
    void setSize(QSize size);

    [[nodiscard]] const QImage& picture() const { return m_set.picture; }
    [[nodiscard]] const QImage& previousPicture() const { return m_previous.picture; }
    [[nodiscard]] const QImage& previousClearGlass() const { return m_previous.clearGlass; }
    [[nodiscard]] const QImage& previousRegularGlass() const { return m_previous.regularGlass; }
    [[nodiscard]] bool hasPrevious() const { return !m_previous.picture.isNull(); }
    // The previous picture has faded out: its memory goes.
    Q_INVOKABLE void forgetPrevious();
    [[nodiscard]] const QImage& clearGlass() const { return m_set.clearGlass; }
    [[nodiscard]] const QImage& regularGlass() const { return m_set.regularGlass; }
    [[nodiscard]] const QImage& sideBlur() const { return m_set.sideBlur; }
    [[nodiscard]] bool loaded() const { return !m_set.picture.isNull(); }
    [[nodiscard]] bool poster() const { return m_set.poster; }
    [[nodiscard]] bool busy() const { return m_busy; }

    // The whole set for a picture or video file at a size; empty when it
    // cannot be read.
    [[nodiscard]] static Set make(const QString& path, QSize size);

Q_SIGNALS:
    void pathChanged();
    void sizeChanged();
    void imagesChanged();
    void previousChanged();
    void busyChanged();

private:
    void reload();
    void finished(Set set);

    QString m_path;
    QSize m_size;
    Set m_set;
    Set m_previous;
    bool m_busy = false;
    LatestLoad<Set> m_load;
};

} // namespace qv
