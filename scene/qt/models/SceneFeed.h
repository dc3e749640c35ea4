#pragma once

#include "core/feed/AgentFeed.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qv {

// An AgentFeed as the scene's views see it: its changes become Qt signals.
// The live feed belongs to the application's model; a demo feed made for a
// window belongs to its SceneFeed.
class SceneFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Feeds are made by the application")
    Q_PROPERTY(bool isDemo READ isDemo CONSTANT)
    Q_PROPERTY(QString backgroundPath READ backgroundPath NOTIFY backgroundPathChanged)
    Q_PROPERTY(QString cutoutPath READ cutoutPath NOTIFY cutoutPathChanged)
    Q_PROPERTY(QString layeredVideoPath READ layeredVideoPath NOTIFY layeredVideoPathChanged)
    Q_PROPERTY(QString glass READ glass NOTIFY glassChanged)
    Q_PROPERTY(bool raiseForPassword READ raiseForPassword NOTIFY raiseForPasswordChanged)

public:
    // Watches a feed that someone else owns and that outlives this object.
    SceneFeed(AgentFeed& feed, const Clock& clock, QObject* parent = nullptr);
    // Owns the feed.
    SceneFeed(std::unique_ptr<AgentFeed> feed, const Clock& clock, QObject* parent = nullptr);
    ~SceneFeed() override;

    [[nodiscard]] AgentFeed& feed() { return *m_feed; }
    [[nodiscard]] const AgentFeed& feed() const { return *m_feed; }
    [[nodiscard]] const Clock& clock() const { return m_clock; }

    [[nodiscard]] bool isDemo() const { return m_feed->isDemo(); }
    [[nodiscard]] QString backgroundPath() const;
    [[nodiscard]] QString cutoutPath() const;
    [[nodiscard]] QString layeredVideoPath() const;
    [[nodiscard]] QString glass() const;
    [[nodiscard]] bool raiseForPassword() const { return m_feed->raiseForPassword(); }

    Q_INVOKABLE void start() { m_feed->start(); }
    Q_INVOKABLE void stop() { m_feed->stop(); }

Q_SIGNALS:
    // After every tick or outside change that changed anything besides the
    // count of ticks.
    void changed();
    void sessionsChanged();
    void appearanceChanged();
    void backgroundPathChanged();
    void cutoutPathChanged();
    void layeredVideoPathChanged();
    void glassChanged();
    void raiseForPasswordChanged();

private:
    void observe();
    void forward(const FeedChanges& changes);

    std::unique_ptr<AgentFeed> m_owned;
    AgentFeed* m_feed;
    const Clock& m_clock;
    uint64_t m_observer = 0;
};

} // namespace qv
