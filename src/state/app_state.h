// Program-wide state: the AppState record with its FontSpec and AppFlags
// bits, and the machine-behaviour switches read at start.
//
// Start-up clears AppState to zeros and every subsystem reads and writes its
// own fields. This is the bottom of the core: every other core folder may
// include it, and it includes nothing of theirs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/constants.h"

namespace tav {

struct TextView;

// Units of a face name, its terminating 0 included.
constexpr size_t kFaceNameCapacity = 32;

// The display font and the code point at which Hebrew letters are drawn.
struct FontSpec {
    char16_t faceName[kFaceNameCapacity];  // 0-terminated within the field; empty = no choice yet
    int32_t height;                        // logical-font height; 0 = the platform's default
    int32_t asciiBase;                     // FontAsciiBase: 97, 224 or 1488
};

// Logical-font heights the reader accepts (either sign; 0 is the
// platform's default): beyond them no screen shows a line of text.
constexpr int32_t kMaxFontHeight = 200;
constexpr bool IsUsableFontHeight(int32_t height) {
    return height >= -kMaxFontHeight && height <= kMaxFontHeight;
}

// Copies `source` (0-terminated, or nullptr for none) into `dest`, keeping at
// most kFaceNameCapacity - 1 units and always terminating. Returns the
// number of units kept.
size_t CopyFaceName(char16_t (&dest)[kFaceNameCapacity], const char16_t* source);

// AppFlags bits. Bits that no code reads pass through unchanged.
constexpr uint32_t FlagManualLesson = 0x00000004;
constexpr uint32_t FlagScrollBar = 0x000000C0;
constexpr uint32_t FlagReverse = 0x00000800;
constexpr uint32_t KeyPageMode = 0x00700000;
constexpr uint32_t TapPageMode = 0x07000000;
constexpr uint32_t FlagTapVertical = 0x10000000;
constexpr uint32_t FlagTapPaging = 0x80000000;
constexpr uint32_t kDefaultAppFlags = 0xD1140040;
// The two 3-bit page modes are numbers: (flags & mask) >> shift.
constexpr int kKeyPageModeShift = 20;
constexpr int kTapPageModeShift = 24;
// Bits 18 and 30 are set in the default word and read by nobody.

// The search pattern: at most 33 LetterForm bytes and a 0.
constexpr int kSearchPatternSize = 34;

struct AppState {
    FontSpec font;
    uint16_t lastPosition;  // the MainView's top row, in rows
    uint32_t appFlags;
    uint16_t lesson;                            // 1..163; 0 before the first choice
    uint8_t searchPattern[kSearchPatternSize];  // 0-terminated; empty = no pattern

    // Set once LoadSettings has restored everything above: until then the
    // fields hold zeros and defaults, and SaveSettings must not write them
    // over the stored values.
    bool settingsLoaded;
    // Set once SaveSettings has written them: a later call (a window
    // destroyed after AllocOrAbort gave up) writes nothing again.
    bool settingsSaved;
    // Set when SaveSettings has asked the message loop to end: from then on
    // the program only finishes.
    bool quitRequested;

    // The main window and what it holds (set while the window exists).
    TextView* mainView;         // owned by the main window: created with it, destroyed on exit
    int32_t menuBarMode;        // 1: the bar sits below the view; 0: above it
    int32_t menuBarHeight;      // pixels of the client area the bar covers
    int32_t surroundingGutter;  // margin in pixels around the view
    // The desktop keeps the text off the window's edges: a margin of half a
    // line of the reading font inside the gutter (the handheld had none).
    // pageMargin is the margin the MainView stands in now, in pixels.
    bool pageMargins;
    int32_t pageMargin;
    WindowHandle menuBarWindow;
    WindowHandle mainWindow;
    int32_t todayRequested;  // 1 when the command line asked for today's lesson

    // Night reading, light on dark: 1 on, 0 off, -1 as the desktop's colour
    // scheme is (nothing chosen yet).
    int32_t night;
};

extern AppState gApp;

// Whether the Reverse option is on.
inline bool ReverseOption() {
    return (gApp.appFlags & FlagReverse) != 0;
}

// The switches shared with the publisher's other programs, read once at the
// very start of the process; an absent value takes its default.
struct Switches {
    int32_t ignoreActivate;          // "IgnoreActivate", default 0
    int32_t fullScreen;              // "FullScreen", default 0
    int32_t allowSipInHebrewSearch;  // "AllowSipInHebrewSearch", default 1
    int32_t menuBarOnBottom;         // "MenuBarOnBottom", default 0
    int32_t surroundingGutter;       // "SurroundingGutter", default 0, pixels
};

extern Switches gSwitches;

// Clears gApp to zeros, as start-up does.
void ResetAppState();

// Clears gApp and gSwitches: a process that has not started yet.
void ResetProgramState();

}  // namespace tav
