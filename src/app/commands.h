// The reader's commands in one table. A row names a command's ID, its item
// in the "Go" menu (text, shortcut, check mark, the separator above it),
// its tool button, the function that runs it and when it can run. The
// platform layer builds the menu, the window's shortcuts and the tool bar
// from the rows; IsCommandAvailable and HandleCommand read the same rows.
// A new command is one row and its handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/constants.h"
#include "platform/messages.h"

namespace tav {

struct CommandRow {
    uint16_t id;
    // The "Go" menu's item, with '&' before the access key; nullptr: the
    // command has no item (a tool button or a key only).
    const char16_t* menuText = nullptr;
    // The key, as the menu prints it beside the item and the window binds
    // it ("Ctrl+F", "Alt+F3"); nullptr: none. The other key is bound too but
    // not printed.
    const char16_t* shortcut = nullptr;
    const char16_t* otherShortcut = nullptr;
    bool separatorAbove = false;  // a separator above the item in the menu
    bool checkable = false;       // the item carries a check mark the program keeps
    // Its image in the tool strip, which is also its place on the bar from
    // the left; -1: no tool button.
    int8_t toolImage = -1;
    const char16_t* tooltip = nullptr;  // the tool button's
    void (*run)(WindowHandle window) = nullptr;
    // Whether the command can run now; nullptr: always.
    bool (*enabled)() = nullptr;
};

// Every command, in the order of the "Go" menu.
std::span<const CommandRow> Commands();

// The row of command `id`, or nullptr for an ID the reader has no command for
// (the "Go" button's kCmdGoMenu among them).
const CommandRow* FindCommand(uint16_t id);

// The command of the tool button at `place` (0 the leftmost), or nullptr
// past the last.
const CommandRow* ToolButtonAt(int place);

// Whether command `id` can run now: the platform layer shows the other
// menu items and buttons disabled.
bool IsCommandAvailable(uint16_t id);

// Runs command `id`; false when the reader has no such command or it cannot
// run now (the caller passes it on to the platform).
bool HandleCommand(WindowHandle window, uint16_t id);

// The text of the menu's own button.
constexpr char16_t kGoMenuText[] = u"Go";

// The width and height of one image of the tool strip, in pixels.
constexpr int kToolImageSize = 16;

}  // namespace tav
