// What a screen reader is given of the Choose Section dialog's outline: a
// list whose items are the shown records, named by their text, with the
// keyboard's selection as the selected and focused item and the groups
// expanded or collapsed. What the items are comes from the outline itself;
// this only translates it for Qt's accessibility framework.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <map>
#include <vector>

#include "outline/outline_keys.h"
#include "qt/drawn_item_accessible.h"

class QWidget;

namespace tav::qt {

// The interface of `object` when it is the drawn client of the Choose
// Section dialog, or nullptr.
QAccessibleInterface* MakeOutlineAccessible(QObject* object);

// The dialog `client` belongs to has handled a message: tells assistive
// technology what changed of the outline (the selection, groups opened or
// closed, records shown or hidden). Nothing for another widget.
void NotifyOutlineChanged(QWidget* client);

class OutlineItemAccessible;

// The outline as a list: one child per shown record, in order.
class OutlineAccessible final : public QAccessibleWidget {
  public:
    explicit OutlineAccessible(QWidget* client);
    ~OutlineAccessible() override;
    OutlineAccessible(const OutlineAccessible&) = delete;
    OutlineAccessible& operator=(const OutlineAccessible&) = delete;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The outline's shown records now; none while the dialog has no outline.
    std::vector<OutlineItem> Items() const;
    // The item of the shown record `record` (a document offset), or false.
    bool Find(uint16_t record, OutlineItem* out) const;
    const OutlineView* View() const;
    QWidget* client() const { return widget(); }
    // The child interface of `record`, made and registered on first use.
    OutlineItemAccessible* ItemOf(uint16_t record) const;

    // Compares the outline with what it was at the last call (or when the
    // interface was made) and sends the events for the difference.
    void Notify();

  private:
    struct Seen {
        bool group;
        bool expanded;
    };
    std::map<uint16_t, Seen> Snapshot(uint16_t* selected) const;

    mutable std::map<uint16_t, QAccessible::Id> children_;
    std::map<uint16_t, Seen> seen_;  // the shown records at the last Notify
    uint16_t seenSelected_ = 0;
};

// One shown record of the outline.
class OutlineItemAccessible final : public DrawnItemAccessible {
  public:
    OutlineItemAccessible(OutlineAccessible* list, uint16_t record);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    // A lesson is opened and a group opened or closed as a tap on it does;
    // only while it is on the page.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    uint16_t record() const { return record_; }

  private:
    OutlineAccessible* list_;
    uint16_t record_;
};

}  // namespace tav::qt
