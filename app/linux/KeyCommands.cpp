#include "app/linux/KeyCommands.h"

#include <QKeyEvent>
#include <QWindow>

namespace qv {

KeyCommands::KeyCommands(std::vector<MenuCommand> commands, QObject* parent) : QObject(parent)
{
    for (MenuCommand& command : commands)
        m_bindings.emplace_back(QKeySequence(QString::fromStdString(command.shortcut)), std::move(command.run));
}

bool KeyCommands::eventFilter(QObject* watched, QEvent* event)
{
    // Key events reach the window first and then its items; acting on the
    // window's copy runs each command once.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow*>(watched))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const auto& [sequence, run] : m_bindings) {
        if (sequence.matches(pressed) == QKeySequence::ExactMatch && run) {
            run();
            return true;
        }
    }
    return false;
}

} // namespace qv
