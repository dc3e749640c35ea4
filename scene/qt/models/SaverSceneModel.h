#pragma once

#include "scene/logic/DepthMap.h"
#include "scene/logic/SceneComposition.h"
#include "scene/logic/TitleFrame.h"
#include "scene/qt/models/SceneFeed.h"
#include "scene/qt/pictures/LatestLoad.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

// What the scene's views read: every decision of the scene's composition for
// its feed and size, the big clock's texts, the cards' second-by-second date
// and drift. Recomposes when the feed, the size or the scene's own state
// change; the clock changes at each new minute, the cards every second.
class SaverSceneModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Inputs.
    Q_PROPERTY(qv::SceneFeed* feed READ feed WRITE setFeed NOTIFY feedChanged)
    Q_PROPERTY(qreal sceneWidth READ sceneWidth WRITE setSceneWidth NOTIFY sizeChanged)
    Q_PROPERTY(qreal sceneHeight READ sceneHeight WRITE setSceneHeight NOTIFY sizeChanged)
    Q_PROPERTY(bool showsClock READ showsClock WRITE setShowsClock NOTIFY inputsChanged)
    Q_PROPERTY(bool ownsFeed READ ownsFeed WRITE setOwnsFeed NOTIFY inputsChanged)
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY inputsChanged)
    Q_PROPERTY(QRectF titleFrame READ titleFrame WRITE setTitleFrame NOTIFY titleFrameChanged)
    // The composition.
    Q_PROPERTY(qreal s READ s NOTIFY compositionChanged)
    Q_PROPERTY(QString layout READ layout NOTIFY compositionChanged)
    Q_PROPERTY(bool showClock READ showClock NOTIFY compositionChanged)
    Q_PROPERTY(bool videoWallpaper READ videoWallpaper NOTIFY compositionChanged)
    Q_PROPERTY(bool clockBehind READ clockBehind NOTIFY compositionChanged)
    Q_PROPERTY(bool titleBehind READ titleBehind NOTIFY compositionChanged)
    Q_PROPERTY(bool sideShade READ sideShade NOTIFY compositionChanged)
    Q_PROPERTY(bool clockBehindLayer READ clockBehindLayer NOTIFY compositionChanged)
    Q_PROPERTY(bool titleBehindLayer READ titleBehindLayer NOTIFY compositionChanged)
    Q_PROPERTY(bool subjectCutoutLayer READ subjectCutoutLayer NOTIFY compositionChanged)
    Q_PROPERTY(bool clockInFrontLayer READ clockInFrontLayer NOTIFY compositionChanged)
    Q_PROPERTY(bool clockInWallpaper READ clockInWallpaper NOTIFY compositionChanged)
    Q_PROPERTY(bool titleInWallpaper READ titleInWallpaper NOTIFY compositionChanged)
    Q_PROPERTY(QString sideClock READ sideClock NOTIFY compositionChanged)
    Q_PROPERTY(qreal topInset READ topInset NOTIFY compositionChanged)
    Q_PROPERTY(qreal bottomInset READ bottomInset NOTIFY compositionChanged)
    Q_PROPERTY(qreal cornerClockTop READ cornerClockTop NOTIFY compositionChanged)
    Q_PROPERTY(qreal cornerClockTrailing READ cornerClockTrailing NOTIFY compositionChanged)
    Q_PROPERTY(QString clockFamily READ clockFamily NOTIFY compositionChanged)
    Q_PROPERTY(int clockWeight READ clockWeight NOTIFY compositionChanged)
    Q_PROPERTY(QString textFamily READ textFamily CONSTANT)
    Q_PROPERTY(bool hasDepthMap READ hasDepthMap NOTIFY compositionChanged)
    // The clock, per minute.
    Q_PROPERTY(QString timeText READ timeText NOTIFY clockChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY clockChanged)
    // The cards' timeline, per second.
    Q_PROPERTY(double now READ now NOTIFY secondChanged)
    Q_PROPERTY(qreal driftX READ driftX NOTIFY secondChanged)
    Q_PROPERTY(qreal driftY READ driftY NOTIFY secondChanged)

public:
    explicit SaverSceneModel(QObject* parent = nullptr);
    ~SaverSceneModel() override;

    [[nodiscard]] SceneFeed* feed() const { return m_feed; }
    void setFeed(SceneFeed* feed);
    [[nodiscard]] qreal sceneWidth() const { return m_size.width; }
    void setSceneWidth(qreal width);
    [[nodiscard]] qreal sceneHeight() const { return m_size.height; }
    void setSceneHeight(qreal height);
    [[nodiscard]] bool showsClock() const { return m_showsClock; }
    void setShowsClock(bool shows);
    [[nodiscard]] bool ownsFeed() const { return m_ownsFeed; }
    void setOwnsFeed(bool owns);
    [[nodiscard]] bool onScreen() const { return m_onScreen; }
    void setOnScreen(bool onScreen);
    [[nodiscard]] QRectF titleFrame() const;
    void setTitleFrame(const QRectF& frame);

    [[nodiscard]] const SceneComposition& composition() const { return m_composition; }
    [[nodiscard]] qreal s() const { return m_composition.s; }
    [[nodiscard]] QString layout() const;
    [[nodiscard]] bool showClock() const { return m_composition.showClock; }
    [[nodiscard]] bool videoWallpaper() const { return m_composition.videoWallpaper; }
    [[nodiscard]] bool clockBehind() const { return m_composition.clockBehind; }
    [[nodiscard]] bool titleBehind() const { return m_composition.titleBehind; }
    [[nodiscard]] bool sideShade() const { return m_composition.sideShade; }
    [[nodiscard]] bool clockBehindLayer() const { return m_composition.clockBehindLayer; }
    [[nodiscard]] bool titleBehindLayer() const { return m_composition.titleBehindLayer; }
    [[nodiscard]] bool subjectCutoutLayer() const { return m_composition.subjectCutoutLayer; }
    [[nodiscard]] bool clockInFrontLayer() const { return m_composition.clockInFrontLayer; }
    [[nodiscard]] bool clockInWallpaper() const { return m_composition.clockInWallpaper; }
    [[nodiscard]] bool titleInWallpaper() const { return m_composition.titleInWallpaper; }
    [[nodiscard]] QString sideClock() const;
    [[nodiscard]] qreal topInset() const { return m_composition.topInset; }
    [[nodiscard]] qreal bottomInset() const { return m_composition.bottomInset; }
    [[nodiscard]] qreal cornerClockTop() const { return m_composition.cornerClockTop; }
    [[nodiscard]] qreal cornerClockTrailing() const { return m_composition.cornerClockTrailing; }
    [[nodiscard]] QString clockFamily() const;
    [[nodiscard]] int clockWeight() const;
    [[nodiscard]] QString textFamily() const;
    [[nodiscard]] bool hasDepthMap() const { return m_depthMap.has_value(); }
    [[nodiscard]] const QString& timeText() const { return m_timeText; }
    [[nodiscard]] const QString& dateText() const { return m_dateText; }
    [[nodiscard]] double now() const { return m_now; }
    [[nodiscard]] qreal driftX() const { return m_drift.x; }
    [[nodiscard]] qreal driftY() const { return m_drift.y; }

    // The depth map as loaded from the feed's cut-out; for tests.
    void setDepthMap(std::optional<DepthMap> map);

Q_SIGNALS:
    void feedChanged();
    void sizeChanged();
    void inputsChanged();
    void compositionChanged();
    // The title's frame moved, whether or not the composition's decisions did.
    void titleFrameChanged();
    void clockChanged();
    void secondChanged();

private:
    void recompose();
    void tickSecond();
    void tickClock();
    void loadDepthMap();
    void followOwnership();
    [[nodiscard]] const Clock* clock() const;

    QPointer<SceneFeed> m_feed;
    SceneSize m_size;
    bool m_showsClock = true;
    bool m_ownsFeed = false;
    bool m_onScreen = false;
    bool m_startedFeed = false;
    TitleFrame m_titleFrame;
    std::optional<DepthMap> m_depthMap;
    QString m_depthMapPath;
    SceneComposition m_composition;
    QString m_timeText;
    QString m_dateText;
    double m_now = 0;
    SceneOffset m_drift;
    QTimer m_secondTimer;
    QTimer m_minuteTimer;
    QMetaObject::Connection m_feedConnection;
    LatestLoad<std::optional<DepthMap>> m_depthLoad;
};

} // namespace qv
