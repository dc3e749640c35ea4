#include "scene/qt/models/SaverSceneModel.h"

#include "scene/logic/LockClock.h"
#include "scene/logic/SceneDrift.h"
#include "scene/qt/models/QtValues.h"
#include "scene/qt/text/SceneFonts.h"

#include "scene/qt/pictures/PictureDecoding.h"

#include <QImage>

#include <cmath>

namespace qv {

namespace {

constexpr int cardTickMs = 1000;

// The map's grid is far coarser than this: a cut-out decoded at most this
// large on its longer side gives it all it needs.
constexpr int depthMapSource = 512;

// The cut-out's opacity, read off the main thread.
std::optional<DepthMap> readDepthMap(const QString& path)
{
    PictureDecoder decoder(path);
    QImage image = decoder.decodeWithin(depthMapSource);
    if (image.isNull() || !image.hasAlphaChannel())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_Alpha8);
    const auto* bits = image.constBits();
    const std::span<const uint8_t> alpha(bits, static_cast<size_t>(image.sizeInBytes()));
    std::optional<DepthMap> map =
        DepthMap::fromAlpha(alpha, image.width(), image.height(), static_cast<size_t>(image.bytesPerLine()));
    // Coverage places the map as the cut-out is drawn: at its own proportions.
    if (map)
        map->imageSize = SceneSize{double(decoder.size().width()), double(decoder.size().height())};
    return map;
}

} // namespace

SaverSceneModel::SaverSceneModel(QObject* parent) : QObject(parent)
{
    m_secondTimer.setInterval(cardTickMs);
    connect(&m_secondTimer, &QTimer::timeout, this, &SaverSceneModel::tickSecond);
    m_minuteTimer.setSingleShot(true);
    connect(&m_minuteTimer, &QTimer::timeout, this, &SaverSceneModel::tickClock);
}

SaverSceneModel::~SaverSceneModel()
{
    if (m_startedFeed && m_feed)
        m_feed->stop();
}

const Clock* SaverSceneModel::clock() const
{
    return m_feed ? &m_feed->clock() : nullptr;
}

void SaverSceneModel::setFeed(SceneFeed* feed)
{
    if (feed == m_feed)
        return;
    if (m_startedFeed && m_feed)
        m_feed->stop();
    m_startedFeed = false;
    disconnect(m_feedConnection);
    m_feed = feed;
    if (m_feed)
        m_feedConnection = connect(m_feed, &SceneFeed::changed, this, [this] {
            if (m_feed && m_feed->cutoutPath() != m_depthMapPath)
                loadDepthMap();
            recompose();
        });
    Q_EMIT feedChanged();
    followOwnership();
    loadDepthMap();
    recompose();
    tickSecond();
    tickClock();
}

void SaverSceneModel::setSceneWidth(qreal width)
{
    if (width == m_size.width)
        return;
    m_size.width = width;
    Q_EMIT sizeChanged();
    recompose();
}

void SaverSceneModel::setSceneHeight(qreal height)
{
    if (height == m_size.height)
        return;
    m_size.height = height;
    Q_EMIT sizeChanged();
    recompose();
}

void SaverSceneModel::setShowsClock(bool shows)
{
    if (shows == m_showsClock)
        return;
    m_showsClock = shows;
    Q_EMIT inputsChanged();
    recompose();
}

void SaverSceneModel::setOwnsFeed(bool owns)
{
    if (owns == m_ownsFeed)
        return;
    m_ownsFeed = owns;
    Q_EMIT inputsChanged();
    followOwnership();
}

void SaverSceneModel::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    Q_EMIT inputsChanged();
    followOwnership();
    if (m_onScreen) {
        m_secondTimer.start();
        tickSecond();
        tickClock();
    } else {
        m_secondTimer.stop();
        m_minuteTimer.stop();
    }
}

// A scene that owns its feed runs it while it is on screen, and only then.
void SaverSceneModel::followOwnership()
{
    const bool shouldRun = m_feed && m_ownsFeed && m_onScreen;
    if (shouldRun == m_startedFeed)
        return;
    m_startedFeed = shouldRun;
    if (shouldRun)
        m_feed->start();
    else if (m_feed)
        m_feed->stop();
}

QRectF SaverSceneModel::titleFrame() const
{
    const SceneRect& f = m_titleFrame.frame();
    return {f.x, f.y, f.width, f.height};
}

void SaverSceneModel::setTitleFrame(const QRectF& frame)
{
    if (!m_titleFrame.report({frame.x(), frame.y(), frame.width(), frame.height()}))
        return;
    recompose();
    Q_EMIT titleFrameChanged();
}

void SaverSceneModel::setDepthMap(std::optional<DepthMap> map)
{
    m_depthMap = std::move(map);
    recompose();
}

void SaverSceneModel::loadDepthMap()
{
    const QString path = m_feed ? m_feed->cutoutPath() : QString();
    m_depthMapPath = path;
    if (path.isEmpty()) {
        m_depthLoad.drop();
        if (m_depthMap)
            setDepthMap(std::nullopt);
        return;
    }
    m_depthLoad.start(
        this, [path] { return readDepthMap(path); },
        [this](std::optional<DepthMap> map) { setDepthMap(std::move(map)); });
}

void SaverSceneModel::recompose()
{
    if (!m_feed)
        return;
    const AgentFeed& feed = m_feed->feed();
    const DepthMap* map = m_depthMap && feed.cutoutPath() ? &*m_depthMap : nullptr;
    const auto inputs = [&] {
        const SceneRect title = m_titleFrame.frame().isZero() ? SceneRect{} : shifted(m_titleFrame.frame(), m_drift);
        return SceneInputs::fromFeed(feed, m_size, m_showsClock, map, title);
    };
    SceneComposition next = compose(inputs());
    const bool titleForgotten = m_titleFrame.layoutIs(next.layout);
    if (titleForgotten) {
        next = compose(inputs());
        Q_EMIT titleFrameChanged();
    }
    if (next == m_composition)
        return;
    m_composition = next;
    Q_EMIT compositionChanged();
}

void SaverSceneModel::tickSecond()
{
    const Clock* c = clock();
    if (!c)
        return;
    m_now = c->now();
    m_drift = drift(m_now, m_composition.s);
    Q_EMIT secondChanged();
}

void SaverSceneModel::tickClock()
{
    const Clock* c = clock();
    if (!c)
        return;
    const LockClock::Reading reading = LockClock::read(*c, currentDateSettings());
    const QString time = QString::fromStdString(reading.time);
    const QString date = QString::fromStdString(reading.date);
    if (time != m_timeText || date != m_dateText) {
        m_timeText = time;
        m_dateText = date;
        Q_EMIT clockChanged();
    }
    if (m_onScreen) {
        const double wait = std::max(0.05, reading.nextMinute - c->now());
        m_minuteTimer.start(static_cast<int>(std::ceil(wait * 1000)));
    }
}

QString SaverSceneModel::layout() const
{
    return text(rawValue(m_composition.layout));
}

QString SaverSceneModel::sideClock() const
{
    switch (m_composition.sideClock) {
    case SideClock::none: return QStringLiteral("none");
    case SideClock::corner: return QStringLiteral("corner");
    case SideClock::large: return QStringLiteral("large");
    }
    return QStringLiteral("none");
}

QString SaverSceneModel::clockFamily() const
{
    return SceneFonts::family(m_composition.style.design, clockWeight());
}

int SaverSceneModel::clockWeight() const
{
    return numericWeight(m_composition.style.weight);
}

QString SaverSceneModel::textFamily() const
{
    return SceneFonts::textFamily();
}

} // namespace qv
