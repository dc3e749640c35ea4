#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The classic layout's base lengths, opacities and timings as its views
// read them, from the view logic's own constants, so each number has one
// home. Lengths are in points at scale 1; the views multiply them by s.
class ClassicMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap card READ card CONSTANT)
    Q_PROPERTY(QVariantMap progress READ progress CONSTANT)
    Q_PROPERTY(QVariantMap contextPill READ contextPill CONSTANT)
    Q_PROPERTY(QVariantMap border READ border CONSTANT)
    Q_PROPERTY(QVariantMap lyrics READ lyrics CONSTANT)
    Q_PROPERTY(QVariantMap layout READ layout CONSTANT)
    Q_PROPERTY(QVariantMap emptyPill READ emptyPill CONSTANT)

public:
    explicit ClassicMetrics(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] static QVariantMap card();
    [[nodiscard]] static QVariantMap progress();
    [[nodiscard]] static QVariantMap contextPill();
    [[nodiscard]] static QVariantMap border();
    [[nodiscard]] static QVariantMap lyrics();
    [[nodiscard]] static QVariantMap layout();
    [[nodiscard]] static QVariantMap emptyPill();
};

} // namespace qv
