#pragma once

#include "app/windows/settings/AppearanceTexts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

class AppModel;

// The Appearance page's three explanations, kept current with the model:
// the Background section's note, the Clock row's caption and the Depth effect
// row's caption.
class AppearanceCaptions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::AppModel* model READ model WRITE setModel NOTIFY changed)
    // Empty when the section has no note.
    Q_PROPERTY(QString liveNote READ liveNote NOTIFY changed)
    Q_PROPERTY(QString clockCaption READ clockCaption NOTIFY changed)
    Q_PROPERTY(QString depthCaption READ depthCaption NOTIFY changed)

public:
    explicit AppearanceCaptions(QObject* parent = nullptr);

    [[nodiscard]] AppModel* model() const { return m_model; }
    void setModel(AppModel* model);
    [[nodiscard]] QString liveNote() const;
    [[nodiscard]] QString clockCaption() const { return AppearanceTexts::clockCaption(state()); }
    [[nodiscard]] QString depthCaption() const { return AppearanceTexts::depthCaption(state()); }

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] AppearanceTexts::State state() const;

    QPointer<AppModel> m_model;
};

} // namespace qv
