#include "tests/support/QuickItems.h"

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

} // namespace qv::test
