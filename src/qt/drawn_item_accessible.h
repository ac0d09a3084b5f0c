// What every item a widget draws itself has in common for screen readers:
// it is no object of its own, has no children and stands in its widget's
// interface, which keeps it; what it is, where, and what its actions do
// are the subclass's.
#pragma once

#include <QAccessible>

namespace tav::qt {

class DrawnItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    explicit DrawnItemAccessible(QAccessibleInterface* parent) : parent_(parent) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent_->window(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return parent_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QAccessibleInterface* parent_;
};

}  // namespace tav::qt
