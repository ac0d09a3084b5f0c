// Numeric values the program exchanges with its platform layer: message-box
// flags and results, and the window handle type. The message vocabulary
// (window messages, virtual-key codes, scroll requests, command IDs) is in
// messages.h; each value is defined once.
#pragma once

#include <cstdint>

namespace tav {

// Message-box flags (the low bits choose the buttons, the next the icon).
constexpr uint32_t kMbOk = 0x00000000;
constexpr uint32_t kMbOkCancel = 0x00000001;
constexpr uint32_t kMbYesNoCancel = 0x00000003;
constexpr uint32_t kMbYesNo = 0x00000004;
constexpr uint32_t kMbIconHand = 0x00000010;
constexpr uint32_t kMbIconQuestion = 0x00000020;
constexpr uint32_t kMbIconExclamation = 0x00000030;
constexpr uint32_t kMbIconAsterisk = 0x00000040;
constexpr uint32_t kMbButtonMask = 0x0000000F;
constexpr uint32_t kMbIconMask = 0x000000F0;

// Message-box results: the button that was pressed.
constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;
constexpr int32_t kIdYes = 6;
constexpr int32_t kIdNo = 7;

// A window as the core sees it: an opaque handle that the platform layer
// gives meaning to. 0 means none.
using WindowHandle = uintptr_t;

}  // namespace tav
