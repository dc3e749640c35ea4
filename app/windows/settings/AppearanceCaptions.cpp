#include "app/windows/settings/AppearanceCaptions.h"

#include "app/model/AppModel.h"
#include "app/windows/settings/AppearanceWatch.h"

namespace qv {

AppearanceCaptions::AppearanceCaptions(QObject* parent) : QObject(parent) {}

void AppearanceCaptions::setModel(AppModel* model)
{
    if (watchAppearance(m_model, model, this, [this] { Q_EMIT changed(); }))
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
            .hasSubject = m_model->hasSubject(),
            .depthProgress = m_model->depthProgress(),
            .wallpaperPath = m_model->feed().backgroundPath()};
}

} // namespace qv
