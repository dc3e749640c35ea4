#include "app/linux/GSettingsWatch.h"

#include "app/linux/GSettingsValues.h"

#include <gio/gio.h>

namespace qv {

GSettingsWatch::GSettingsWatch(const char* schema, const char* key, std::function<void()> changed)
    : m_key(key), m_changed(std::move(changed)), m_settings(GSettingsValues::settingsWithKey(schema, key))
{
    if (!m_settings)
        return;
    const std::string signal = "changed::" + m_key;
    m_handler = g_signal_connect(m_settings, signal.c_str(), G_CALLBACK(&GSettingsWatch::onChanged), this);
    // Some backends announce a change only of a key read since the handler
    // was connected.
    (void)text();
}

GSettingsWatch::~GSettingsWatch()
{
    if (!m_settings)
        return;
    g_signal_handler_disconnect(m_settings, m_handler);
    g_object_unref(m_settings);
}

std::optional<std::string> GSettingsWatch::text() const
{
    return GSettingsValues::text(m_settings, m_key.c_str());
}

std::optional<bool> GSettingsWatch::flag() const
{
    return GSettingsValues::flag(m_settings, m_key.c_str());
}

void GSettingsWatch::onChanged(GSettings*, const char*, void* watch)
{
    const auto* self = static_cast<GSettingsWatch*>(watch);
    if (self->m_changed)
        self->m_changed();
}

} // namespace qv
