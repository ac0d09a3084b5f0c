// What the desktop adds to the handheld reader: the reading size changed
// in steps (zoom), night reading, the window's title and a line that says
// where the reader is, and the window's place on the screen between runs.
//
// The handheld filled one small screen; a desktop window is resized,
// zoomed, kept open for hours and named in the task bar. None of this
// changes a value the handheld stored: the desktop's own values ("Night",
// "WindowPlacement", "ZoomedFontSize") sit beside them under the program's
// key.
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
// larger or smaller, or back to the size chosen in the font dialog (the
// platform's default when none was chosen), each laid out again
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

// The name of the lesson shown: its subtitle ("Psalm 59"), its title when
// it has no subtitle; empty when no lesson is shown. Written into `out`
// (capacity units, terminator included); returns its length.
size_t LessonName(char16_t* out, size_t capacity);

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

// A rectangle of the screen (its part free of panels) and the window
// frame's widths around the client area, in the same pixels as a placement.
struct ScreenArea {
    int32_t x, y, width, height;
};
struct FrameMargins {
    int32_t left, top, right, bottom;
};

// The client rectangle of `wanted` (its state passes through) moved, and
// shrunk where it must be, so that the whole frame around it, title bar
// included, lies within `area`; never smaller than minWidth x minHeight.
// On a screen too small for that the frame's top left corner stays on it,
// so the title bar can still be grabbed.
WindowPlacement KeepFrameOnScreen(const WindowPlacement& wanted, const ScreenArea& area,
                                  const FrameMargins& frame, int32_t minWidth, int32_t minHeight);

// Reads the stored placement into *out; false (leaving it alone) when
// there is none or it cannot be read.
bool LoadWindowPlacement(WindowPlacement* out);
// Stores the placement; written with the other settings at exit.
void StoreWindowPlacement(const WindowPlacement& placement);

// Reads and writes "Night" (the session calls these with the others);
// SaveNightSetting returns whether what it meant to write was stored.
void LoadNightSetting();
bool SaveNightSetting();

// The longest line in average characters of the reading font, read from
// "LineLength" (edited by hand; the program never writes it): 0 turns the
// limit off, a number out of kShortestLineLength..kLongestLineLength reads
// as kDefaultLineLength, as does none.
constexpr int32_t kDefaultLineLength = 75;
constexpr int32_t kShortestLineLength = 20;
constexpr int32_t kLongestLineLength = 1000;
void LoadLineLength();

// The zoom, kept apart from the chosen size: "ZoomedFontSize" holds the
// cell height shown when it differs from "FontSize" (0 or absent: none).
// LoadZoomSetting sets gApp.font.height from it and gApp.chosenFontHeight,
// which must be loaded first; SaveZoomSetting as SaveNightSetting.
void LoadZoomSetting();
bool SaveZoomSetting();

}  // namespace tav
