/*
 * Presents the Choose Section dialog's drawn outline to screen readers as a list, with one item
 * for each record currently shown. OutlineAccessible looks up the dialog's outline view on every
 * query, so the count, the order and the geometry always follow the outline as it is drawn now.
 * Items are identified by record number; ItemOf creates each item interface once, registers it,
 * and caches its id in children_. Notify compares the current records, their group and expanded
 * flags, and the selection with the snapshot kept from the last call, and sends hide, show,
 * state-change, focus and selection events for whatever differs. OutlineItemAccessible finds its
 * record again on every call and acts by sending a mouse press to the client.
 */
#include "qt/outline_accessible.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <iterator>

#include "app/choose_section.h"
#include "qt/qt_dialog_host.h"
#include "qt/view_accessible.h"

namespace tav::qt {
namespace {

// The open Choose Section dialog `client` draws the outline of, or nullptr.
ChooseSectionState* OutlineDialogOf(const QWidget* client) {
    // The dialog is looked up by the client's top-level widget, whose pointer serves as its
    // WindowHandle.
    if (!IsDrawnClient(client) || DialogTemplateOf(client) != kChooseSectionDialog.id)
        return nullptr;
    return ChooseSectionOf(reinterpret_cast<WindowHandle>(client->window()));
}

void Send(QAccessibleInterface* item, QAccessible::Event type) {
    QAccessibleEvent event(item, type);
    UpdateAccessibility(&event);
}

}  // namespace

QAccessibleInterface* MakeOutlineAccessible(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !IsDrawnClient(widget) ||
        DialogTemplateOf(widget) != kChooseSectionDialog.id)
        return nullptr;
    return new OutlineAccessible(widget);
}

void NotifyOutlineChanged(QWidget* client) {
    // Nothing happens when no assistive tool is listening or when the widget is not this dialog's
    // outline.
    if (!AccessibilityListens() || OutlineDialogOf(client) == nullptr)
        return;
    if (auto* list =
            dynamic_cast<OutlineAccessible*>(QAccessible::queryAccessibleInterface(client)))
        list->Notify();
}

OutlineAccessible::OutlineAccessible(QWidget* client)
    : QAccessibleWidget(client, QAccessible::List) {
    // The first snapshot is taken at construction, so the first Notify reports only what changed
    // after that.
    seen_ = Snapshot(&seenSelected_);
}

OutlineAccessible::~OutlineAccessible() {
    for (const auto& [record, id] : children_)
        QAccessible::deleteAccessibleInterface(id);
}

const OutlineView* OutlineAccessible::View() const {
    const ChooseSectionState* s = OutlineDialogOf(widget());
    return s != nullptr ? s->view : nullptr;
}

std::vector<OutlineItem> OutlineAccessible::Items() const {
    std::vector<OutlineItem> items;
    const OutlineView* view = View();
    if (view == nullptr)
        return items;
    // The first attempt uses shownCount slots. If ListOutlineItems reports more items, the vector
    // is resized and the listing is done again; the result is then trimmed to the reported count.
    // For example, shownCount 10 and count 12 cause a second call with 12 slots.
    items.resize(view->shownCount);
    const int32_t count = ListOutlineItems(view, items.data(), static_cast<int32_t>(items.size()));
    if (count > static_cast<int32_t>(items.size())) {
        items.resize(static_cast<size_t>(count));
        ListOutlineItems(view, items.data(), count);
    }
    items.resize(static_cast<size_t>(count));
    return items;
}

bool OutlineAccessible::Find(uint16_t record, OutlineItem* out) const {
    // This rebuilds the whole list on every lookup, so the cost is linear in the number of shown
    // records.
    for (const OutlineItem& item : Items()) {
        if (item.record == record) {
            *out = item;
            return true;
        }
    }
    return false;
}

OutlineItemAccessible* OutlineAccessible::ItemOf(uint16_t record) const {
    const auto it = children_.find(record);
    if (it != children_.end()) {
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second))
            return static_cast<OutlineItemAccessible*>(known);
        // Qt has deleted the interface behind this id, so a new one is registered under the same
        // record.
        children_.erase(it);  // the cache let it go
    }
    auto* item = new OutlineItemAccessible(const_cast<OutlineAccessible*>(this), record);
    // A record keeps one interface for as long as it stays registered, across scrolling and
    // collapsing.
    children_[record] = QAccessible::registerAccessibleInterface(item);
    return item;
}

QString OutlineAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name)
        return widget()->window()->windowTitle();
    return QAccessibleWidget::text(t);
}

int OutlineAccessible::childCount() const {
    // Indices follow the order in which the outline is shown right now, so a record's index
    // changes when groups above it open or close.
    return static_cast<int>(Items().size());
}

QAccessibleInterface* OutlineAccessible::child(int index) const {
    const std::vector<OutlineItem> items = Items();
    if (index < 0 || index >= static_cast<int>(items.size()))
        return nullptr;
    return ItemOf(items[static_cast<size_t>(index)].record);
}

int OutlineAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const OutlineItemAccessible*>(child);
    if (item == nullptr)
        return -1;
    const std::vector<OutlineItem> items = Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].record == item->record())
            return static_cast<int>(i);
    return -1;
}

QAccessibleInterface* OutlineAccessible::childAt(int x, int y) const {
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    for (const OutlineItem& item : Items()) {
        // Records with a height of 0 are not drawn and can never be hit.
        if (item.height > 0 && local.y() >= item.top && local.y() < item.top + item.height)
            return ItemOf(item.record);
    }
    return nullptr;
}

QAccessibleInterface* OutlineAccessible::focusChild() const {
    // The first selected record counts as the focused child.
    for (const OutlineItem& item : Items())
        if (item.selected)
            return ItemOf(item.record);
    return nullptr;
}

std::map<uint16_t, OutlineAccessible::Seen> OutlineAccessible::Snapshot(uint16_t* selected) const {
    std::map<uint16_t, Seen> shown;
    *selected = 0;
    for (const OutlineItem& item : Items()) {
        shown[item.record] = Seen{item.group, item.expanded};
        if (item.selected)
            *selected = item.record;
    }
    return shown;
}

void OutlineAccessible::Notify() {
    uint16_t selected = 0;
    const std::map<uint16_t, Seen> shown = Snapshot(&selected);
    // A record that has disappeared gets a hide event only if an interface was already created for
    // it; no new interface is made just to hide it. A group whose open state changed gets a state
    // change with both the expanded and collapsed flags set, because the two flip together.
    for (const auto& [record, was] : seen_) {
        const auto now = shown.find(record);
        if (now == shown.end()) {
            if (children_.count(record) != 0)
                Send(ItemOf(record), QAccessible::ObjectHide);
        } else if (was.group && was.expanded != now->second.expanded) {
            QAccessible::State changed;
            changed.expanded = true;
            changed.collapsed = true;
            QAccessibleStateChangeEvent event(ItemOf(record), changed);
            UpdateAccessibility(&event);
        }
    }
    // A record that is new since the last snapshot gets a show event, which creates its interface.
    for (const auto& [record, now] : shown)
        if (seen_.count(record) == 0)
            Send(ItemOf(record), QAccessible::ObjectShow);
    if (selected != seenSelected_) {
        // The previously selected record is reported only if it is still shown. The new selection
        // is sent as focus only when the client has keyboard focus, and is always sent as a
        // selection.
        if (seenSelected_ != 0 && shown.count(seenSelected_) != 0) {
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(ItemOf(seenSelected_), changed);
            UpdateAccessibility(&event);
        }
        if (selected != 0) {
            if (widget()->hasFocus())
                Send(ItemOf(selected), QAccessible::Focus);
            Send(ItemOf(selected), QAccessible::Selection);
        }
    }
    // Stored so that the next Notify compares against this state.
    seen_ = shown;
    seenSelected_ = selected;
}

OutlineItemAccessible::OutlineItemAccessible(OutlineAccessible* list, uint16_t record)
    : DrawnItemAccessible(list), list_(list), record_(record) {}

bool OutlineItemAccessible::isValid() const {
    OutlineItem item{};
    // An item stays valid only while the list is valid and its record is still among the shown
    // items.
    return list_->isValid() && list_->Find(record_, &item);
}

QString OutlineItemAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name)
        return QString();
    OutlineItem item{};
    const OutlineView* view = list_->View();
    if (view == nullptr || !list_->Find(record_, &item))
        return QString();
    char16_t title[256];
    // The buffer holds 256 units. A negative length means failure and gives an empty name;
    // otherwise the title is read up to its 0 unit.
    const int32_t length = OutlineItemTitle(view, item.entry, title, std::size(title));
    if (length < 0)
        return QString();
    return QString::fromUtf16(title);
}

QRect OutlineItemAccessible::rect() const {
    OutlineItem item{};
    const OutlineView* view = list_->View();
    if (view == nullptr || !list_->Find(record_, &item) || item.height == 0)
        return QRect();
    // The record's line across the view, as the selection is drawn.
    const QPoint at = list_->client()->mapToGlobal(QPoint(view->left, item.top));
    return QRect(at, QSize(view->width, item.height));
}

QAccessible::State OutlineItemAccessible::state() const {
    QAccessible::State s;
    OutlineItem item{};
    // A record that is no longer shown reports only that it is invalid.
    if (!list_->Find(record_, &item)) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.focusable = true;
    s.selected = item.selected;
    s.focused = item.selected && list_->client()->hasFocus();
    // A record of height 0 is listed in the outline but is not on screen.
    s.offscreen = item.height == 0;
    if (item.group) {
        s.expandable = true;
        s.expanded = item.expanded;
        s.collapsed = !item.expanded;
    }
    return s;
}

QStringList OutlineItemAccessible::actionNames() const {
    OutlineItem item{};
    // Records that are not shown or not on screen have no actions. Groups are toggled and all
    // other records are pressed.
    if (!list_->Find(record_, &item) || item.height == 0)
        return {};
    if (item.group)
        return {toggleAction()};
    return {pressAction()};
}

void OutlineItemAccessible::doAction(const QString& actionName) {
    // This check guarantees that the record was found and has a height, so the Find below fills
    // item.
    if (!actionNames().contains(actionName))
        return;
    OutlineItem item{};
    list_->Find(record_, &item);
    // The tap a hand would make on the record's text.
    const QPointF at(item.left + 1, item.top + item.height / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, list_->client()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Only a press is sent, and it goes straight to the client.
    QCoreApplication::sendEvent(list_->client(), &press);
}

}  // namespace tav::qt
