#include "scene/qt/SceneFonts.h"

#include "scene/logic/SymbolGlyphs.h"

#include <QDir>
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

QString textFamily()
{
    return family(FontDesign::default_);
}

} // namespace qv::SceneFonts
