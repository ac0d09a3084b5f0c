// What a screen reader is given of the search dialog's on-screen keyboard,
// a picture the program draws: a group of buttons, one per key, each named
// by its letter (the space bar by what it types) and pressed as a tap on
// it is.
#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <vector>

#include "qt/drawn_item_accessible.h"

class QWidget;

namespace tav::qt {

// The interface of `object` when it is the keyboard's picture, or nullptr.
QAccessibleInterface* MakeKeyboardAccessible(QObject* object);

// The keyboard's picture: one child per key, the letters in their order
// and the space bar last.
class KeyboardAccessible final : public QAccessibleWidget {
  public:
    explicit KeyboardAccessible(QWidget* picture);
    ~KeyboardAccessible() override;
    KeyboardAccessible(const KeyboardAccessible&) = delete;
    KeyboardAccessible& operator=(const KeyboardAccessible&) = delete;

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QWidget* picture() const { return widget(); }

  private:
    mutable std::vector<QAccessible::Id> keys_;  // by child index, made on first use
};

// One key of the keyboard.
class KeyAccessible final : public DrawnItemAccessible {
  public:
    KeyAccessible(KeyboardAccessible* keyboard, int key);

    bool isValid() const override { return keyboard_->isValid(); }
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override;

    int key() const { return key_; }

  private:
    KeyboardAccessible* keyboard_;
    int key_;
};

}  // namespace tav::qt
