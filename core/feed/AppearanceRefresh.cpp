#include "core/feed/AgentFeed.h"

#include "core/store/AppearanceFile.h"
#include "core/store/Depth.h"
#include "core/store/Wallpaper.h"

namespace qv {

void AgentFeed::refreshAppearance()
{
    Batch batch(*this);
    const auto wallpaper = Background::resolvedPath(home(), *m_env.clock, m_env.desktop);
    assign(m_backgroundPath, wallpaper, FeedField::backgroundPath);

    // A second read, as the resolution above made its own.
    const BackgroundFile document = Background::read(home());
    assign(m_appearance, document, FeedField::appearance);
    assign(m_glass, document.glass.value_or(GlassLevel::clear), FeedField::glass);

    const bool depth = document.depth.value_or(true);
    const bool layered = depth && wallpaper;
    assign(m_cutoutPath, layered ? Depth::cutout(home(), *wallpaper) : std::nullopt, FeedField::cutoutPath);
    assign(m_layeredVideoPath, layered ? Depth::layeredVideo(home(), *wallpaper) : std::nullopt,
           FeedField::layeredVideoPath);
}

} // namespace qv
