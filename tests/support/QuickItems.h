#pragma once

#include <QQuickItem>
#include <QString>

#include <vector>

namespace qv::test {

// The items of that name under `root`, in the order they are drawn. Items
// made by a Repeater or a Loader, or put into another item's data, are no
// QObject's children: they are found through the visual tree.
[[nodiscard]] std::vector<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name);

// The first of them, or nothing.
[[nodiscard]] QQuickItem* itemNamed(QQuickItem* root, const QString& name);

// Whether any of the scene's transitions is under way, in the items under
// `root` and in those its Loaders and Repeaters made.
[[nodiscard]] bool anyTransitionRunning(QQuickItem* root);

} // namespace qv::test
