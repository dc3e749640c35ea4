#include "app/windows/settings/BackgroundChoices.h"

#include "app/model/AppModel.h"
#include "app/wallpaper/CatalogStore.h"
#include "app/windows/settings/AppearanceWatch.h"
#include "core/store/Catalog.h"
#include "core/store/Wallpaper.h"

namespace qv {

namespace {

QString text(const std::optional<std::string>& value)
{
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace

BackgroundChoices::BackgroundChoices(QObject* parent) : QObject(parent) {}

void BackgroundChoices::setModel(AppModel* model)
{
    if (watchAppearance(m_model, model, this, [this] { Q_EMIT changed(); }))
        Q_EMIT changed();
}

QObject* BackgroundChoices::catalog() const
{
    return m_catalog;
}

void BackgroundChoices::setCatalog(QObject* catalog)
{
    auto* store = qobject_cast<CatalogStore*>(catalog);
    if (store == m_catalog)
        return;
    if (m_catalog)
        disconnect(m_catalog, nullptr, this, nullptr);
    m_catalog = store;
    if (m_catalog)
        connect(m_catalog, &CatalogStore::itemsChanged, this, &BackgroundChoices::changed);
    Q_EMIT changed();
}

QString BackgroundChoices::mode() const
{
    if (!m_model)
        return {};
    const std::string_view word = rawValue(m_model->background().mode);
    return QString::fromUtf8(word.data(), qsizetype(word.size()));
}

QString BackgroundChoices::desktopPath() const
{
    if (!m_model)
        return {};
    return text(Background::desktop(m_model->environment().home, m_model->environment().desktop).url);
}

bool BackgroundChoices::showsDaily() const
{
    return m_catalog && !m_catalog->items().empty();
}

QString BackgroundChoices::dailyPath() const
{
    if (!m_model)
        return {};
    const AppEnvironment& env = m_model->environment();
    const auto item = Catalog::today(env.home, env.clock->now(), *env.clock);
    return item ? QString::fromStdString(item->path) : QString();
}

QString BackgroundChoices::ownPath() const
{
    return m_model ? text(m_model->background().imagePath) : QString();
}

QString BackgroundChoices::ownTitle() const
{
    if (!m_model || !m_model->background().imagePath)
        return {};
    return Background::isVideo(*m_model->background().imagePath) ? tr("Your video") : tr("Your picture");
}

QVariantList BackgroundChoices::items() const
{
    return m_catalog ? m_catalog->itemList() : QVariantList();
}

QString BackgroundChoices::help(const QVariantMap& item)
{
    const QString title = item.value(QStringLiteral("title")).toString();
    const QString credit = item.value(QStringLiteral("credit")).toString();
    return credit.isEmpty() ? title : title + QStringLiteral(" · ") + credit;
}

} // namespace qv
