// The reader's menu and tool buttons as data: the "Go" pop-up in its order
// with its texts and shortcut labels, and the seven tool buttons with their
// images and tooltips. The platform layer builds its widgets from these
// tables, so the texts live in one place.
#pragma once

#include <cstdint>

#include "platform/messages.h"

namespace tav {

// Separates an item's text from its right-aligned shortcut label.
constexpr char16_t kMenuShortcutSeparator = u'\u0008';

struct MenuItem {
    uint16_t id;           // command ID; 0 for a separator
    const char16_t* text;  // with '&' before the access key; nullptr for a separator
};

// The items of the "Go" pop-up, in order.
extern const MenuItem kGoMenu[];
extern const int kGoMenuCount;

// The text of the menu's own button.
extern const char16_t kGoMenuText[];

// Items that carry a check mark.
constexpr bool IsCheckableCommand(uint16_t id) {
    return id == kCmdReverse || id == kCmdBookmark || id == kCmdNight;
}

struct ToolButton {
    int image;                // index into the 16 x 16 images of the tool strip
    uint16_t command;         // command ID sent when pressed
    const char16_t* tooltip;  // shown when the pointer rests on it
};

// The seven tool buttons, in order from the left.
extern const ToolButton kToolButtons[];
extern const int kToolButtonCount;

// The width and height of one image of the tool strip, in pixels.
constexpr int kToolImageSize = 16;

}  // namespace tav
