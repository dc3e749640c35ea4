#include "app/linux/GSettingsValues.h"

#include <gio/gio.h>

#include <memory>

namespace qv::GSettingsValues {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
using Settings = std::unique_ptr<GSettings, GObjectUnref>;
using Value = std::unique_ptr<GVariant, VariantUnref>;

Value valueOf(GSettings* settings, const char* key)
{
    return settings ? Value(g_settings_get_value(settings, key)) : nullptr;
}

std::optional<std::string> textOf(const Value& value)
{
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING))
        return std::nullopt;
    const char* raw = g_variant_get_string(value.get(), nullptr);
    if (!raw || !*raw)
        return std::nullopt;
    return std::string(raw);
}

std::optional<bool> flagOf(const Value& value)
{
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN))
        return std::nullopt;
    return g_variant_get_boolean(value.get()) != 0;
}

} // namespace

GSettings* settingsWithKey(const char* schemaId, const char* key)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema)
        return nullptr;
    const bool hasKey = g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    return hasKey ? g_settings_new(schemaId) : nullptr;
}

std::optional<std::string> text(GSettings* settings, const char* key)
{
    return textOf(valueOf(settings, key));
}

std::optional<bool> flag(GSettings* settings, const char* key)
{
    return flagOf(valueOf(settings, key));
}

std::optional<std::string> text(const char* schema, const char* key)
{
    const Settings settings(settingsWithKey(schema, key));
    return text(settings.get(), key);
}

std::optional<bool> flag(const char* schema, const char* key)
{
    const Settings settings(settingsWithKey(schema, key));
    return flag(settings.get(), key);
}

} // namespace qv::GSettingsValues
