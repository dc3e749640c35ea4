#include "app/model/AppModel.h"

#include "core/store/Depth.h"
#include "core/store/Wallpaper.h"

namespace qv {

void AppModel::checkDesktop()
{
    const std::optional<std::string> live = Background::desktop(m_env.home, m_env.desktop).liveName;
    assign(m_desktopLiveName, live, &AppModel::desktopLiveNameChanged);
    if (m_background.desktopLive == live)
        return;
    BackgroundFile next = m_background;
    next.desktopLive = live;
    assign(m_background, next, &AppModel::backgroundChanged);
    writeBackground();
}

void AppModel::checkClock()
{
    const SystemClockSettings::Reading reading =
        m_env.clockSettings ? m_env.clockSettings->read() : SystemClockSettings::Reading{};
    if (reading.font != m_background.clockFont || reading.weight != m_background.clockWeight) {
        BackgroundFile next = m_background;
        next.clockFont = reading.font;
        next.clockWeight = reading.weight;
        assign(m_background, next, &AppModel::backgroundChanged);
        writeBackground();
    }
}

// The start of a preparation is decided by a change of the resolved path
// alone: the preparers themselves know whether the depth cache is current and
// return quickly when it is.
void AppModel::checkDepth()
{
    const bool on = m_background.depth.value_or(true);
    const std::optional<std::string> path =
        on ? Background::resolvedPath(m_env.home, *m_env.clock, m_env.desktop) : std::nullopt;
    if (!path) {
        setDepthIdle();
        return;
    }
    if (m_depthFor == path)
        return;
    assign(m_depthFor, path, &AppModel::depthForChanged);
    if (Background::isVideo(*path))
        prepareVideo(*path);
    else
        prepareStill(*path);
}

void AppModel::setDepthIdle()
{
    assign(m_depthFor, std::optional<std::string>(), &AppModel::depthForChanged);
    assign(m_depthProgress, std::optional<double>(), &AppModel::depthProgressChanged);
    assign(m_hasSubject, false, &AppModel::hasSubjectChanged);
}

// A result for a path that is no longer the wallpaper, or that came after the
// effect was turned off, says nothing about the wallpaper shown now: it is
// dropped, for pictures as for videos.
void AppModel::prepareStill(const std::string& path)
{
    assign(m_depthProgress, std::optional<double>(), &AppModel::depthProgressChanged);
    if (!m_env.depth) {
        assign(m_hasSubject, Depth::cutout(m_env.home, path).has_value(), &AppModel::hasSubjectChanged);
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_env.depth->prepareStill(path, [this, alive, path](bool found) {
        if (!alive.expired() && m_depthFor == path)
            assign(m_hasSubject, found, &AppModel::hasSubjectChanged);
    });
}

void AppModel::prepareVideo(const std::string& path)
{
    const bool cached = Depth::currentEntry(m_env.home, path).has_value();
    assign(m_depthProgress, cached || !m_env.depth ? std::optional<double>() : std::optional<double>(0.0),
           &AppModel::depthProgressChanged);
    if (!m_env.depth) {
        assign(m_hasSubject, Depth::layeredVideo(m_env.home, path).has_value(), &AppModel::hasSubjectChanged);
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    // Progress values may arrive after the end of the work; the absent
    // progress then keeps them from showing.
    const auto progress = [this, alive, path](double value) {
        if (!alive.expired() && m_depthFor == path && m_depthProgress)
            assign(m_depthProgress, std::optional<double>(value), &AppModel::depthProgressChanged);
    };
    const auto done = [this, alive, path](bool made) {
        if (alive.expired() || m_depthFor != path)
            return;
        assign(m_depthProgress, std::optional<double>(), &AppModel::depthProgressChanged);
        assign(m_hasSubject, made, &AppModel::hasSubjectChanged);
    };
    m_env.depth->prepareVideo(path, progress, done);
}

} // namespace qv
