#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qv {

class AppModel;
class CatalogStore;

// What the background picker's tiles show, kept current with the model and
// the catalogue: the files behind the desktop, daily and own tiles, the own
// tile's title and the catalogue's pictures. Desktop and daily pictures are
// looked up again on every change.
class BackgroundChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::AppModel* model READ model WRITE setModel NOTIFY changed)
    // The downloaded catalogue store; none: an empty catalogue.
    Q_PROPERTY(QObject* catalog READ catalog WRITE setCatalog NOTIFY changed)
    // "desktop", "daily", "image" or "black".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    // Empty when the desktop shows no picture.
    Q_PROPERTY(QString desktopPath READ desktopPath NOTIFY changed)
    Q_PROPERTY(bool showsDaily READ showsDaily NOTIFY changed)
    Q_PROPERTY(QString dailyPath READ dailyPath NOTIFY changed)
    // Empty when the user has no picture or video of their own.
    Q_PROPERTY(QString ownPath READ ownPath NOTIFY changed)
    Q_PROPERTY(QString ownTitle READ ownTitle NOTIFY changed)
    // The catalogue's items: "id", "title", "path" and "credit" when there is one.
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)

public:
    explicit BackgroundChoices(QObject* parent = nullptr);

    [[nodiscard]] AppModel* model() const { return m_model; }
    void setModel(AppModel* model);
    [[nodiscard]] QObject* catalog() const;
    void setCatalog(QObject* catalog);

    [[nodiscard]] QString mode() const;
    [[nodiscard]] QString desktopPath() const;
    [[nodiscard]] bool showsDaily() const;
    [[nodiscard]] QString dailyPath() const;
    [[nodiscard]] QString ownPath() const;
    [[nodiscard]] QString ownTitle() const;
    [[nodiscard]] QVariantList items() const;

    // A catalogue tile's hover text: the title, and " · " and the credit when there is one.
    Q_INVOKABLE static QString help(const QVariantMap& item);

Q_SIGNALS:
    void changed();

private:
    QPointer<AppModel> m_model;
    QPointer<CatalogStore> m_catalog;
};

} // namespace qv
