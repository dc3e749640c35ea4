#include "app/windows/preview/PreviewToast.h"

namespace qv {

PreviewToast::PreviewToast(QObject* parent) : QObject(parent)
{
    m_hide.setSingleShot(true);
    m_hide.setInterval(showMilliseconds);
    connect(&m_hide, &QTimer::timeout, this, [this] { setText({}); });
}

void PreviewToast::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

void PreviewToast::show(const QString& text, bool force)
{
    if (!force && !m_enabled)
        return;
    setText(text);
    m_hide.start(); // a new label restarts the time
}

void PreviewToast::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

} // namespace qv
