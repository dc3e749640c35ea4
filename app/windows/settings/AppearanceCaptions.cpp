#include "app/windows/settings/AppearanceCaptions.h"

#include "app/model/AppModel.h"

namespace qv {

AppearanceCaptions::AppearanceCaptions(QObject* parent) : QObject(parent) {}

void AppearanceCaptions::setModel(AppModel* model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        for (auto signal : {&AppModel::backgroundChanged, &AppModel::desktopLiveNameChanged,
                            &AppModel::systemClockOnSaverChanged, &AppModel::hasSubjectChanged,
                            &AppModel::depthProgressChanged})
            connect(m_model, signal, this, &AppearanceCaptions::changed);
        // The wallpaper the scene draws follows the feed's own reading.
        connect(m_model, &AppModel::appearanceChanged, this, &AppearanceCaptions::changed);
    }
    Q_EMIT changed();
}

QString AppearanceCaptions::liveNote() const
{
    return AppearanceTexts::liveNote(state()).value_or(QString());
}

AppearanceTexts::State AppearanceCaptions::state() const
{
    if (!m_model)
        return {};
    return {.background = m_model->background(),
            .desktopLiveName = m_model->desktopLiveName(),
            .systemClockOnSaver = m_model->systemClockOnSaver(),
            .hasSubject = m_model->hasSubject(),
            .depthProgress = m_model->depthProgress(),
            .wallpaperPath = m_model->feed().backgroundPath()};
}

} // namespace qv
