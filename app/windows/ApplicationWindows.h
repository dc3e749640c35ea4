#pragma once

#include "app/model/Services.h"
#include "app/windows/PlaceholderWindows.h"
#include "app/windows/preview/PreviewWindow.h"
#include "app/windows/recap/AwayPanel.h"

#include <QPointer>

namespace qv {

// The application's windows as the model asks for them: the preview window,
// the recap card, and a placeholder for the settings window still to be built.
class ApplicationWindows final : public Windows {
public:
    ApplicationWindows(PlaceholderWindows& placeholders, PreviewWindow& preview, AwayPanel& recap)
        : m_placeholders(placeholders), m_preview(preview), m_recap(recap)
    {
    }

    // The model the windows show; set once it exists.
    void setModel(AppModel* model) { m_model = model; }

    void showMainWindow() override { m_placeholders.showMainWindow(); }
    void showPreview() override { m_preview.show(m_model); }
    void showRecap(const Recap& recap) override { m_recap.show(recap); }
    void closeRecap() override { m_recap.close(); }

private:
    PlaceholderWindows& m_placeholders;
    PreviewWindow& m_preview;
    AwayPanel& m_recap;
    QPointer<AppModel> m_model;
};

} // namespace qv
