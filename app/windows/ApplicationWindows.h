#pragma once

#include "app/model/Services.h"
#include "app/windows/PlaceholderWindows.h"
#include "app/windows/preview/PreviewWindow.h"

#include <QPointer>

namespace qv {

// The application's windows as the model asks for them: the preview window,
// and placeholders for the windows still to be built.
class ApplicationWindows final : public Windows {
public:
    ApplicationWindows(PlaceholderWindows& placeholders, PreviewWindow& preview)
        : m_placeholders(placeholders), m_preview(preview)
    {
    }

    // The model the windows show; set once it exists.
    void setModel(AppModel* model) { m_model = model; }

    void showMainWindow() override { m_placeholders.showMainWindow(); }
    void showPreview() override { m_preview.show(m_model); }
    void showRecap(const Recap& recap) override { m_placeholders.showRecap(recap); }
    void closeRecap() override { m_placeholders.closeRecap(); }

private:
    PlaceholderWindows& m_placeholders;
    PreviewWindow& m_preview;
    QPointer<AppModel> m_model;
};

} // namespace qv
