#include "app/model/Services.h"

#include "app/model/UserDefaults.h"

#include <QString>
#include <QUrl>

namespace qv {

QUrl CatalogRefresh::catalogURL(const UserDefaults& defaults)
{
    const auto text = defaults.stringValue(catalogURLKey);
    return QUrl(QString::fromStdString(text.value_or(defaultCatalogURL)), QUrl::StrictMode);
}

} // namespace qv
