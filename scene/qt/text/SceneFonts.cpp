#include "scene/qt/text/SceneFonts.h"

#include "scene/logic/SymbolGlyphs.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace qv::SceneFonts {

namespace {

// Folders of the Debian packages the setup installs.
constexpr const char* fontFolders[] = {
    "/usr/share/fonts/opentype/inter",
    "/usr/share/fonts/truetype/quicksand",
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/truetype/material-design-icons-iconfont",
};

} // namespace

void load()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    for (const char* folder : fontFolders) {
        const QDir dir(QString::fromLatin1(folder));
        for (const QString& name : dir.entryList({"*.otf", "*.ttf"}, QDir::Files)) {
            // Italics are never drawn by the scene.
            if (!name.contains(QLatin1String("Italic")))
                QFontDatabase::addApplicationFont(dir.filePath(name));
        }
    }
}

QString family(FontDesign design)
{
    switch (design) {
    case FontDesign::default_: return QStringLiteral("Inter");
    case FontDesign::rounded: return QStringLiteral("Quicksand");
    case FontDesign::serif: return QStringLiteral("DejaVu Serif");
    case FontDesign::monospaced: return QStringLiteral("DejaVu Sans Mono");
    }
    return QStringLiteral("Inter");
}

// Debian's Quicksand names its light and medium faces as families of their
// own; the regular family holds only the regular and bold faces.
QString family(FontDesign design, int weight)
{
    if (design != FontDesign::rounded)
        return family(design);
    if (weight < QFont::Normal - 50)
        return QStringLiteral("Quicksand Light");
    if (weight >= QFont::Medium - 50 && weight < QFont::DemiBold)
        return QStringLiteral("Quicksand Medium");
    return family(design);
}

QString textFamily()
{
    return family(FontDesign::default_);
}

} // namespace qv::SceneFonts
