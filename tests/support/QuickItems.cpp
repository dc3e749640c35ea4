#include "tests/support/QuickItems.h"

#include "scene/qt/items/SceneTransition.h"

#include <algorithm>

namespace qv::test {

namespace {

void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& found)
{
    if (item->objectName() == name)
        found.push_back(item);
    for (QQuickItem* child : item->childItems())
        collect(child, name, found);
}

} // namespace

std::vector<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name)
{
    std::vector<QQuickItem*> found;
    if (root)
        collect(root, name, found);
    return found;
}

QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    const std::vector<QQuickItem*> found = itemsNamed(root, name);
    return found.empty() ? nullptr : found.front();
}

bool anyTransitionRunning(QQuickItem* root)
{
    if (!root)
        return false;
    const QList<SceneTransition*> own = root->findChildren<SceneTransition*>();
    if (std::any_of(own.begin(), own.end(), [](const SceneTransition* t) { return t->running(); }))
        return true;
    const QList<QQuickItem*> children = root->childItems();
    return std::any_of(children.begin(), children.end(), [](QQuickItem* child) { return anyTransitionRunning(child); });
}

} // namespace qv::test
