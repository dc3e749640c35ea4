#include "app/linux/GnomeDesktopBackground.h"

#include "app/linux/ColorScheme.h"
#include "app/linux/GSettingsValues.h"
#include "app/linux/GnomeSlideshow.h"
#include "core/sys/Files.h"

#include <gio/gio.h>

#include <ctime>
#include <memory>

namespace qv {

namespace {

constexpr const char* backgroundSchema = "org.gnome.desktop.background";

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFree>;

std::optional<std::string> stringSetting(const char* schema, const char* key)
{
    return GSettingsValues::text(schema, key);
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
    if (ColorScheme::gnomePrefersDark().value_or(false))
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
