#include "tests/app_window/GnomeLook.h"

#include "app/linux/GSettingsValues.h"

#include <gio/gio.h>

namespace qv::test::GnomeLook {

namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* a11ySchema = "org.gnome.desktop.a11y.interface";

template <typename Change>
void change(const char* schema, const char* key, Change apply)
{
    if (GSettings* settings = GSettingsValues::settingsWithKey(schema, key)) {
        apply(settings, key);
        g_object_unref(settings);
    }
}

} // namespace

bool installed()
{
    bool found = true;
    for (const auto& [schema, key] : {std::pair{interfaceSchema, "color-scheme"}, std::pair{a11ySchema, "high-contrast"}}) {
        GSettings* settings = GSettingsValues::settingsWithKey(schema, key);
        found = found && settings;
        if (settings)
            g_object_unref(settings);
    }
    return found;
}

void reset()
{
    change(interfaceSchema, "color-scheme", g_settings_reset);
    change(a11ySchema, "high-contrast", g_settings_reset);
}

void setColorScheme(const char* scheme)
{
    change(interfaceSchema, "color-scheme",
           [scheme](GSettings* settings, const char* key) { g_settings_set_string(settings, key, scheme); });
}

void setHighContrast(bool on)
{
    change(a11ySchema, "high-contrast",
           [on](GSettings* settings, const char* key) { g_settings_set_boolean(settings, key, on); });
}

} // namespace qv::test::GnomeLook
