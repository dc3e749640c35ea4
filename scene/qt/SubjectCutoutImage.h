#pragma once

#include "scene/qt/LatestLoad.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QtQml/qqmlregistration.h>


namespace qv {

// The wallpaper's subject cut-out as the scene draws it over the clock or
// title behind the subject: filling the size as the wallpaper does, with the
// wallpaper's bottom shade laid over the subject alone, so that the subject
// matches the shaded picture around it. Decoded off the main thread; the last
// picture stays until the next load ends, and a path that cannot be read
// leaves none.
class SubjectCutoutImage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QSize size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QImage picture READ picture NOTIFY pictureChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY pictureChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit SubjectCutoutImage(QObject* parent = nullptr);
    ~SubjectCutoutImage() override;

    [[nodiscard]] const QString& path() const { return m_path; }
    void setPath(const QString& path);
    [[nodiscard]] QSize size() const { return m_size; }
    void setSize(QSize size);
    [[nodiscard]] const QImage& picture() const { return m_picture; }
    [[nodiscard]] bool loaded() const { return !m_picture.isNull(); }
    [[nodiscard]] bool busy() const { return m_busy; }

    // The shaded cut-out filling `size`; null when the file cannot be read.
    [[nodiscard]] static QImage make(const QString& path, QSize size);

Q_SIGNALS:
    void pathChanged();
    void sizeChanged();
    void pictureChanged();
    void busyChanged();
    // A picture of a new path arrived: the layer fades it in. A new size of
    // the same picture arrives without it.
    void arrived();

private:
    void reload();
    void finished(const QString& path, QImage picture);
    void setBusy(bool busy);

    QString m_path;
    QSize m_size;
    QImage m_picture;
    QString m_shownPath;
    bool m_busy = false;
    LatestLoad<QImage> m_load;
};

} // namespace qv
