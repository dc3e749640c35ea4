#pragma once

#include "app/model/Services.h"
#include "app/windows/preview/PreviewWindow.h"
#include "app/windows/recap/AwayPanel.h"
#include "app/windows/settings/SettingsWindow.h"

#include <QPointer>

namespace qv {

// The application's windows as the model asks for them: the settings window,
// the preview window and the recap card.
class ApplicationWindows final : public Windows {
public:
    ApplicationWindows(SettingsWindow& settings, PreviewWindow& preview, AwayPanel& recap)
        : m_settings(settings), m_preview(preview), m_recap(recap)
    {
    }

    // The model the windows show; set once it exists.
    void setModel(AppModel* model) { m_model = model; }

    void showMainWindow() override { m_settings.show(m_model); }
    void showPreview() override { m_preview.show(m_model); }
    void showRecap(const Recap& recap) override { m_recap.show(recap); }
    void closeRecap() override { m_recap.close(); }

private:
    SettingsWindow& m_settings;
    PreviewWindow& m_preview;
    AwayPanel& m_recap;
    QPointer<AppModel> m_model;
};

} // namespace qv
