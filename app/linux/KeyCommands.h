#pragma once

#include "app/model/MenuCommands.h"

#include <QKeySequence>
#include <QObject>

#include <vector>

namespace qv {

// Runs the menu commands from their shortcuts in any window of the
// application: there is no menu bar to carry them.
class KeyCommands : public QObject {
    Q_OBJECT

public:
    explicit KeyCommands(std::vector<MenuCommand> commands, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::pair<QKeySequence, std::function<void()>>> m_bindings;
};

} // namespace qv
