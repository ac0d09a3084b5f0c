// Walks a window's accessibility tree as a screen reader does and reports
// every visible interface it would have to read without a name.
#pragma once

#include <QAccessible>
#include <string>
#include <vector>

namespace tav::test {

// The visible interfaces under `root` (itself included) that have no name,
// each as "role R of Class"; *seen counts every interface walked.
inline std::vector<std::string> UnnamedInterfaces(QAccessibleInterface* root, int* seen) {
    std::vector<std::string> unnamed;
    std::vector<QAccessibleInterface*> todo{root};
    *seen = 0;
    while (!todo.empty()) {
        QAccessibleInterface* a = todo.back();
        todo.pop_back();
        if (a == nullptr) {
            unnamed.push_back("a missing child");
            continue;
        }
        ++*seen;
        if (!a->state().invisible && a->text(QAccessible::Name).isEmpty())
            unnamed.push_back(
                "role " + std::to_string(a->role()) + " of " +
                (a->object() != nullptr ? a->object()->metaObject()->className() : "an item") +
                (a->parent() != nullptr && a->parent()->object() != nullptr
                     ? std::string(" in ") + a->parent()->object()->metaObject()->className()
                     : std::string()));
        for (int i = 0; i < a->childCount(); ++i)
            todo.push_back(a->child(i));
    }
    return unnamed;
}

}  // namespace tav::test
