/*
 * Presents the search dialog's drawn on-screen keyboard to screen readers as a group of buttons.
 * MakeKeyboardAccessible recognises the picture widget by its bitmap and its dialog template.
 * KeyboardAccessible maps child indices to key numbers, with the space key at the last index, and
 * creates each KeyAccessible the first time it is asked for. It registers each one with
 * QAccessible, keeps its id, and deletes it in its own destructor. KeyAccessible gets its
 * rectangle and letter from the keyboard layout functions. It presses a key by sending a synthetic
 * mouse press to the widget the picture sits in.
 */
#include "qt/keyboard_accessible.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "app/search_dialog.h"
#include "qt/qt_dialog_host.h"
#include "search/search_keyboard.h"
#include "store/display_text.h"

namespace tav::qt {
namespace {

// Child `index`: the letter keys 1..27 in their order, then the space bar.
int KeyOfChild(int index) {
    // Index kLetterKeys, the last child, is the space key; indexOfChild and childAt perform the
    // reverse mapping.
    return index < kLetterKeys ? index + 1 : kSpaceKey;
}

// Key `key`'s rectangle on the picture widget, or an empty one.
QRect KeyPlace(int key) {
    const SurfaceRect r = KeyRect(key);
    // SurfaceRect has exclusive right and bottom edges, while QRect(QPoint, QPoint) has inclusive
    // ones, hence the -1. For example, left 10 and right 30 give a width of 20. An empty or
    // inverted rect gives a null QRect.
    if (r.left >= r.right || r.top >= r.bottom)
        return QRect();
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

}  // namespace

QAccessibleInterface* MakeKeyboardAccessible(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Returning nullptr for any other widget leaves its interface to Qt's other factories.
    if (widget == nullptr || PictureBitmapOf(widget) != kKeyboardBitmap ||
        DialogTemplateOf(widget) != kSearchDialog.id)
        return nullptr;
    return new KeyboardAccessible(widget);
}

KeyboardAccessible::KeyboardAccessible(QWidget* picture)
    : QAccessibleWidget(picture, QAccessible::Grouping) {}

KeyboardAccessible::~KeyboardAccessible() {
    // An entry of 0 is a key whose interface was never created.
    for (const QAccessible::Id id : keys_)
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
}

QString KeyboardAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name)
        return QString::fromUtf16(kKeyboardName);
    return QAccessibleWidget::text(t);
}

int KeyboardAccessible::childCount() const {
    return kLetterKeys + 1;
}

QAccessibleInterface* KeyboardAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    // The vector reaches full size on the first call; after that, resize does nothing.
    keys_.resize(static_cast<size_t>(childCount()), 0);
    QAccessible::Id& id = keys_[static_cast<size_t>(index)];
    if (id != 0) {
        // The stored id may belong to an interface that is no longer registered. In that case a
        // new interface is created and its id overwrites the old one.
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(id))
            return known;
    }
    // child() is const, but each key keeps a non-const pointer back to the keyboard.
    auto* key = new KeyAccessible(const_cast<KeyboardAccessible*>(this), KeyOfChild(index));
    id = QAccessible::registerAccessibleInterface(key);
    return key;
}

int KeyboardAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* key = dynamic_cast<const KeyAccessible*>(child);
    if (key == nullptr || key->parent() != this)
        return -1;
    return key->key() == kSpaceKey ? kLetterKeys : key->key() - 1;
}

QAccessibleInterface* KeyboardAccessible::childAt(int x, int y) const {
    // Qt passes screen coordinates, while KeyAt works in the picture's own coordinates; a negative
    // result means no key is at that point.
    const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
    const int key = KeyAt(local.x(), local.y());
    if (key < 0)
        return nullptr;
    return child(key == kSpaceKey ? kLetterKeys : key - 1);
}

KeyAccessible::KeyAccessible(KeyboardAccessible* keyboard, int key)
    : DrawnItemAccessible(keyboard), keyboard_(keyboard), key_(key) {}

QString KeyAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name)
        return QString();
    if (key_ == kSpaceKey)
        return QString::fromUtf16(kSpaceKeyName);
    // The letter as the edit box receives it.
    const char16_t letter[2] = {KeyCharacter(key_, kBaseUnicode), 0};
    return QString::fromUtf16(letter);
}

QRect KeyAccessible::rect() const {
    const QRect place = KeyPlace(key_);
    // Qt's accessibility geometry is given in screen coordinates.
    return QRect(keyboard_->picture()->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State KeyAccessible::state() const {
    QAccessible::State s;
    // The only thing a key takes from the keyboard's state is whether it is invisible.
    s.invisible = keyboard_->state().invisible;
    return s;
}

void KeyAccessible::doAction(const QString& actionName) {
    if (actionName != pressAction())
        return;
    // The tap a hand makes on the key, where the dialog takes taps: the
    // picture lets them through to the area it stands in.
    QWidget* picture = keyboard_->picture();
    QWidget* area = picture->parentWidget();
    if (area == nullptr)
        return;
    // The key's centre is mapped into the area's coordinates. Only a press is sent, and it is
    // delivered synchronously.
    const QPointF at = picture->mapTo(area, KeyPlace(key_).center());
    QMouseEvent press(QEvent::MouseButtonPress, at, area->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &press);
}

}  // namespace tav::qt
