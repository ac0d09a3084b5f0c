// What the desktop adds to the handheld reader: the reading size changed
// in steps (zoom), night reading, the window's title and a line that says
// where the reader is, and the window's place on the screen between runs.
//
// The handheld filled one small screen; a desktop window is resized,
// zoomed, kept open for hours and named in the task bar. None of this
// changes a value the handheld stored: the desktop's own values ("Night",
// "WindowPlacement") sit beside them under the program's key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/constants.h"

namespace tav {

// Reading sizes that zoom keeps to, as cell heights in pixels.
constexpr int32_t kSmallestZoom = 8;
constexpr int32_t kLargestZoom = 144;

// The FontSpec height one zoom step from `height` (a logical-font height:
// > 0 cell height, < 0 character height, 0 the default) whose cell is
// `cellHeight` pixels now: about a tenth larger or smaller, by at least a
// pixel, kept within kSmallestZoom..kLargestZoom. The result is a cell
// height.
int32_t ZoomStep(int32_t cellHeight, bool larger);

// The desktop's commands (rows of commands.h): the reading size a step
// larger or smaller, or the platform's default size, each laid out again
// with the text at the top kept there; night reading turned over, its check
// mark following.
void ZoomIn(WindowHandle window);
void ZoomOut(WindowHandle window);
void ZoomReset(WindowHandle window);
void ToggleNightReading(WindowHandle window);

// Shows the desktop's state in a new window: night reading and its check
// mark. The main window's creation calls it.
void ShowDesktopState(WindowHandle window);

// Whether night reading is on, deciding a "-1" by `desktopIsDark`.
bool NightReading(bool desktopIsDark);

// The window's title: "<the lesson's subtitle> – Tavrelon" (its title when
// it has no subtitle), or "Tavrelon" when no lesson is shown. Written into
// `out` (capacity units, terminator included); returns its length.
size_t MainWindowTitle(char16_t* out, size_t capacity);

// Where the reader is: "Lesson 59 of 163 · today 2 Tevet 5787", or only the
// date part when no lesson is shown. As MainWindowTitle.
size_t ReadingStatusText(char16_t* out, size_t capacity);

// The window's place between runs, stored as "WindowPlacement" (a string
// "X Y WIDTH HEIGHT STATE", so it can be read and edited).
constexpr int32_t kPlacementNormal = 0;
constexpr int32_t kPlacementMaximized = 1;
constexpr int32_t kPlacementFullScreen = 2;
struct WindowPlacement {
    int32_t x, y, width, height;
    int32_t state;
};

// Reads the stored placement into *out; false (leaving it alone) when
// there is none or it cannot be read.
bool LoadWindowPlacement(WindowPlacement* out);
// Stores the placement; written with the other settings at exit.
void StoreWindowPlacement(const WindowPlacement& placement);

// Reads and writes "Night" (the session calls these with the others);
// SaveNightSetting returns whether what it meant to write was stored.
void LoadNightSetting();
bool SaveNightSetting();

}  // namespace tav
