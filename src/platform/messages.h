// The program's message vocabulary: window messages, virtual-key codes,
// scroll-bar request codes and command IDs, with the numeric values the
// program has always used, so that a message logged or sent by another
// process means the same thing everywhere.
#pragma once

#include <cstdint>

namespace tav {

// Window messages handled by the main window procedure.
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmEraseBkgnd = 0x0014;  // wParam: the Surface* to fill
constexpr uint32_t kWmSettingChange = 0x001A;
constexpr uint32_t kWmDrawItem = 0x002B;  // lParam: the DrawItem record
constexpr uint32_t kWmWindowPosChanged = 0x0047;
constexpr uint32_t kWmHelp = 0x0053;
constexpr uint32_t kWmKeyDown = 0x0100;
// A character typed; wParam: its UTF-16 unit.
constexpr uint32_t kWmChar = 0x0102;
// The first message of a dialog procedure; lParam: RunModal's parameter.
constexpr uint32_t kWmInitDialog = 0x0110;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmVScroll = 0x0115;
constexpr uint32_t kWmLButtonDown = 0x0201;
// Sent by anyone who wants the reader to end with its settings saved.
constexpr uint32_t kWmQuitReader = 0x03FF;
// Selecting text with the pointer (lParam: x and y in the low and high
// words, as kWmLButtonDown's; a drag's as signed words, since the pointer
// may have left the view). A press that may start a selection (wParam:
// kSelectShift in the low word, the click count 1..3 in the high word), a
// move of the pressed pointer that drags, the release after either. A click
// that neither drags nor extends is a tap: kWmLButtonDown.
constexpr uint32_t kWmSelectStart = 0x0401;
constexpr uint32_t kWmSelectDrag = 0x0402;
constexpr uint32_t kWmSelectEnd = 0x0403;
constexpr uint32_t kSelectShift = 0x0001;
// A row of the search results list chosen (Enter or a click): wParam its
// index.
constexpr uint32_t kWmShowResult = 0x0404;

// Activation states in the low word of kWmActivate's wParam.
constexpr uint32_t kWaInactive = 0;

// Virtual-key codes the key handler knows.
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkPrior = 0x21;  // Page Up
constexpr uint32_t kVkNext = 0x22;   // Page Down
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
// Further keys the platform layer may pass on; the key handler ignores them.
constexpr uint32_t kVkF3 = 0x72;

// Vertical scroll-bar request codes (low word of kWmVScroll's wParam).
constexpr uint32_t kSbLineUp = 0;
constexpr uint32_t kSbLineDown = 1;
constexpr uint32_t kSbPageUp = 2;
constexpr uint32_t kSbPageDown = 3;
constexpr uint32_t kSbThumbPosition = 4;
constexpr uint32_t kSbThumbTrack = 5;
constexpr uint32_t kSbTop = 6;
constexpr uint32_t kSbBottom = 7;
constexpr uint32_t kSbEndScroll = 8;

// Command IDs (low word of kWmCommand's wParam).
constexpr uint16_t kCmdAbout = 40004;
constexpr uint16_t kCmdCheckForUpdates = 129;
constexpr uint16_t kCmdFont = 40006;
constexpr uint16_t kCmdReverse = 122;
constexpr uint16_t kCmdToday = 108;
constexpr uint16_t kCmdIndex = 119;
constexpr uint16_t kCmdChooseArticle = 107;
constexpr uint16_t kCmdBookmark = 123;
constexpr uint16_t kCmdPrevious = 110;
constexpr uint16_t kCmdNext = 109;
constexpr uint16_t kCmdSearch = 116;
constexpr uint16_t kCmdSearchAgain = 117;
constexpr uint16_t kCmdSearchBack = 40112;
constexpr uint16_t kCmdSearchResults = 40113;
constexpr uint16_t kCmdCopy = 40007;
constexpr uint16_t kCmdAppend = 40009;
constexpr uint16_t kCmdExit = 40005;
// The "Go" button of a menu bar: it only opens its pop-up.
constexpr uint16_t kCmdGoMenu = 40001;
// The desktop's own commands: the reading size and night reading.
constexpr uint16_t kCmdZoomIn = 40101;
constexpr uint16_t kCmdZoomOut = 40102;
constexpr uint16_t kCmdZoomReset = 40103;
constexpr uint16_t kCmdNight = 40104;
// Back and forward through the lessons visited, and today's lesson at every
// start.
constexpr uint16_t kCmdBack = 40105;
constexpr uint16_t kCmdForward = 40106;
constexpr uint16_t kCmdTodayAtStart = 40107;
// Selecting text with keys: all of it, none of it (Escape, which also
// clears the search highlight), a line more up or down.
constexpr uint16_t kCmdSelectAll = 40108;
constexpr uint16_t kCmdClearSelection = 40109;
constexpr uint16_t kCmdExtendUp = 40110;
constexpr uint16_t kCmdExtendDown = 40111;

// Packing helpers for the 32-bit message words.
constexpr uint32_t LowWord(uintptr_t v) {
    return static_cast<uint32_t>(v & 0xFFFF);
}
constexpr uint32_t HighWord(uintptr_t v) {
    return static_cast<uint32_t>((v >> 16) & 0xFFFF);
}
constexpr uintptr_t MakeWord(uint32_t low, uint32_t high) {
    return static_cast<uintptr_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}

}  // namespace tav
