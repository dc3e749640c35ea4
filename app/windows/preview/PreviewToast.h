#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace qv {

// The short label the preview shows after a layout change, for 1.4 s after
// the last one.
class PreviewToast : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the preview window")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    static constexpr int showMilliseconds = 1400;

    explicit PreviewToast(QObject* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Shows the text when labels are on, or always when forced.
    void show(const QString& text, bool force);

Q_SIGNALS:
    void textChanged();
    void enabledChanged();

private:
    void setText(const QString& text);

    QString m_text;
    bool m_enabled = true;
    QTimer m_hide;
};

} // namespace qv
