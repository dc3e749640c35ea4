#include "tests/support/OwnGSettings.h"

#include <gio/gio.h>

#include <cstdlib>
#include <stdexcept>

namespace qv::test {

const char* const gnomeDesktopSchemas = R"(<schemalist>
  <enum id="org.gnome.desktop.GDesktopClockFormat">
    <value nick="24h" value="0"/>
    <value nick="12h" value="1"/>
  </enum>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>''</default></key>
    <key name="picture-uri-dark" type="s"><default>''</default></key>
  </schema>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="color-scheme" type="s"><default>'default'</default></key>
    <key name="clock-format" enum="org.gnome.desktop.GDesktopClockFormat"><default>'24h'</default></key>
  </schema>
  <schema id="org.gnome.desktop.a11y.interface" path="/org/gnome/desktop/a11y/interface/">
    <key name="high-contrast" type="b"><default>false</default></key>
  </schema>
</schemalist>)";

bool compileSchemas(const TempDir& folder, std::string_view schemasXml)
{
    folder.write("schemas/test.gschema.xml", schemasXml);
    const std::string compile = "glib-compile-schemas " + (folder / "schemas");
    return std::system(compile.c_str()) == 0;
}

namespace {

void resetSchema(const char* schema)
{
    GSettings* settings = g_settings_new(schema);
    GSettingsSchema* source = nullptr;
    g_object_get(settings, "settings-schema", &source, nullptr);
    gchar** keys = g_settings_schema_list_keys(source);
    for (gchar** key = keys; *key; ++key)
        g_settings_reset(settings, *key);
    g_strfreev(keys);
    g_settings_schema_unref(source);
    g_object_unref(settings);
}

} // namespace

OwnGSettings& OwnGSettings::instance()
{
    static OwnGSettings* settings = new OwnGSettings; // GSettings keeps the folder's schemas for the process
    return *settings;
}

OwnGSettings::OwnGSettings()
{
    if (!compileSchemas(m_folder, gnomeDesktopSchemas))
        throw std::runtime_error("glib-compile-schemas failed");
    ::setenv("GSETTINGS_SCHEMA_DIR", (m_folder / "schemas").c_str(), 1);
    ::setenv("GSETTINGS_BACKEND", "memory", 1);
}

void OwnGSettings::setText(const char* schema, const char* key, const std::string& value)
{
    GSettings* settings = g_settings_new(schema);
    g_settings_set_string(settings, key, value.c_str());
    g_object_unref(settings);
}

void OwnGSettings::setFlag(const char* schema, const char* key, bool on)
{
    GSettings* settings = g_settings_new(schema);
    g_settings_set_boolean(settings, key, on);
    g_object_unref(settings);
}

void OwnGSettings::reset(const char* schema, const char* key)
{
    GSettings* settings = g_settings_new(schema);
    g_settings_reset(settings, key);
    g_object_unref(settings);
}

void OwnGSettings::resetAll()
{
    for (const char* schema : {"org.gnome.desktop.background", gnomeInterfaceSchema, gnomeA11ySchema})
        resetSchema(schema);
}

std::vector<std::string> ownSchemasEnvironment(const TempDir& folder)
{
    folder.makeFolder("schemas");
    folder.makeFolder("data");
    return {"HOME=" + folder.path(),
            "PATH=/usr/bin:/bin",
            "GSETTINGS_SCHEMA_DIR=" + (folder / "schemas"),
            "GSETTINGS_BACKEND=memory",
            // The system's and the user's schemas are found under these.
            "XDG_DATA_DIRS=" + (folder / "data"),
            "XDG_DATA_HOME=" + (folder / "data")};
}

} // namespace qv::test
