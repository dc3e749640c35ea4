#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The scene's transitions as its views read them: what a replaced header
// looks like on its way in or out, from the view logic's own constants.
class SceneMotionValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SceneMotion)
    QML_SINGLETON

public:
    explicit SceneMotionValues(QObject* parent = nullptr) : QObject(parent) {}

    // "opacity", "blur" (points at scale 1) and "scale" of a header coming
    // in or going out, at `progress` along its curve.
    Q_INVOKABLE static QVariantMap replace(qreal progress, bool coming);
};

} // namespace qv
