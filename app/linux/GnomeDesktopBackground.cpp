#include "app/linux/GnomeDesktopBackground.h"

#include "app/linux/GnomeSlideshow.h"
#include "core/sys/Files.h"

#include <gio/gio.h>

#include <ctime>
#include <memory>

namespace qv {

namespace {

constexpr const char* backgroundSchema = "org.gnome.desktop.background";
constexpr const char* interfaceSchema = "org.gnome.desktop.interface";

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using Settings = std::unique_ptr<GSettings, GObjectUnref>;
using GText = std::unique_ptr<gchar, GFree>;

// Settings of the schema when it is installed and has the key; GSettings
// aborts the process on an unknown schema or key, so both are looked up first.
Settings settingsWithKey(const char* schemaId, const char* key)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema)
        return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    return hasKey ? Settings(g_settings_new(schemaId)) : nullptr;
}

std::optional<std::string> stringSetting(const char* schemaId, const char* key)
{
    const Settings settings = settingsWithKey(schemaId, key);
    if (!settings)
        return std::nullopt;
    const GText value(g_settings_get_string(settings.get(), key));
    if (!value || !*value)
        return std::nullopt;
    return std::string(value.get());
}

bool prefersDark()
{
    return stringSetting(interfaceSchema, "color-scheme") == "prefer-dark";
}

std::optional<std::string> pathOfUri(const std::string& uri)
{
    if (!uri.empty() && uri.front() == '/')
        return uri;
    const GText path(g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    if (!path)
        return std::nullopt;
    return std::string(path.get());
}

double utcOffsetAt(double t)
{
    const auto seconds = static_cast<time_t>(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    return static_cast<double>(local.tm_gmtoff);
}

} // namespace

GnomeDesktopBackground::GnomeDesktopBackground(const Clock& clock) : m_clock(clock) {}

std::optional<std::string> GnomeDesktopBackground::picturePath() const
{
    std::optional<std::string> uri;
    if (prefersDark())
        uri = stringSetting(backgroundSchema, "picture-uri-dark");
    if (!uri)
        uri = stringSetting(backgroundSchema, "picture-uri");
    if (!uri)
        return std::nullopt;
    const std::optional<std::string> path = pathOfUri(*uri);
    if (!path || pathExtension(*path) != "xml")
        return path;
    try {
        const double now = m_clock.now();
        return slideshowPicture(readWholeFile(*path), now, utcOffsetAt(now));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace qv
