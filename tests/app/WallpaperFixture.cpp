#include "tests/app/WallpaperFixture.h"

#include "tests/app/CatalogFixture.h"

#include <fmt/format.h>

namespace qv::test {

AppHarness::Options Wallpapers::options(const std::string& appearance)
{
    const std::string png = pictureBytes("PNG").toStdString();
    AppHarness::Options options;
    options.launch.noWindow = true;
    options.files = {
        {desktop, png},
        {otherDesktop, png},
        {daily, png},
        {picture, png},
        // Never decoded: a video is known by its extension.
        {video, "not really a movie"},
        {".quorvalent/catalog/index.json",
         fmt::format(R"({{"items":[{{"id":"aurora","title":"Aurora","path":"{{home}}/{}"}}],"fetchedAt":1}})", daily)},
        {".quorvalent/background.json", appearance},
    };
    options.desktopPicture = desktop;
    return options;
}

std::string appearanceWith(const char* mode, const char* imagePath)
{
    return fmt::format(R"({{"mode":"{}","imagePath":"{{home}}/{}"}})", mode, imagePath);
}

} // namespace qv::test
