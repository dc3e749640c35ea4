#include "scene/qt/models/SceneFeed.h"

#include "core/store/BackgroundFile.h"
#include "scene/qt/models/QtValues.h"

namespace qv {

namespace {

QString text(const std::optional<std::string>& value)
{
    return value ? QString::fromStdString(*value) : QString();
}

} // namespace

SceneFeed::SceneFeed(AgentFeed& feed, const Clock& clock, QObject* parent)
    : QObject(parent), m_feed(&feed), m_clock(clock)
{
    observe();
}

SceneFeed::SceneFeed(std::unique_ptr<AgentFeed> feed, const Clock& clock, QObject* parent)
    : QObject(parent), m_owned(std::move(feed)), m_feed(m_owned.get()), m_clock(clock)
{
    observe();
}

SceneFeed::~SceneFeed()
{
    m_feed->removeObserver(m_observer);
}

void SceneFeed::observe()
{
    m_observer = m_feed->addObserver([this](const FeedChanges& changes) { forward(changes); });
}

void SceneFeed::forward(const FeedChanges& changes)
{
    // A tick that changed nothing but its count changes nothing the views
    // show: they take the time from the scene's own second, not from it.
    if (changes.only(FeedField::tickCount))
        return;
    if (changes.has(FeedField::sessions) || changes.has(FeedField::focusedID) || changes.has(FeedField::pausedIDs) ||
        changes.has(FeedField::askingIDs) || changes.has(FeedField::runningIDs))
        Q_EMIT sessionsChanged();
    if (changes.has(FeedField::appearance))
        Q_EMIT appearanceChanged();
    if (changes.has(FeedField::backgroundPath))
        Q_EMIT backgroundPathChanged();
    if (changes.has(FeedField::cutoutPath))
        Q_EMIT cutoutPathChanged();
    if (changes.has(FeedField::layeredVideoPath))
        Q_EMIT layeredVideoPathChanged();
    if (changes.has(FeedField::glass))
        Q_EMIT glassChanged();
    if (changes.has(FeedField::raiseForPassword))
        Q_EMIT raiseForPasswordChanged();
    Q_EMIT changed();
}

QString SceneFeed::backgroundPath() const
{
    return text(m_feed->backgroundPath());
}

QString SceneFeed::cutoutPath() const
{
    return text(m_feed->cutoutPath());
}

QString SceneFeed::layeredVideoPath() const
{
    return text(m_feed->layeredVideoPath());
}

QString SceneFeed::glass() const
{
    return text(rawValue(m_feed->glass()));
}

} // namespace qv
