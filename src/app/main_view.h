// The MainView in the main window: creating it in the client area with the
// current lesson, following the window's size, and moving it by rows in
// answer to keys, the vertical scroll bar and taps (the row arithmetic
// itself is the view's: view/scrolling.h).
//
// Everything here reaches the window through gPlatform.window and reads the
// program-wide gApp (mainView, appFlags, surroundingGutter, the page margin).
// Without a MainView every handler does nothing.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "view/text_view.h"

namespace tav {

// Shows the MainView's range (0..lastTopRow), top row and page (the rows
// its last paint drew) on the window's vertical scroll bar; nothing when
// FlagScrollBar is clear or there is no MainView.
void SyncScrollBar(WindowHandle window);

// Pages the view after a tap at x, y: back a page in the upper (with
// FlagTapVertical) or left half, forward in the other. Returns 1 when it
// paged, 0 when the tap missed the view or tap paging is off.
int32_t TapPage(WindowHandle window, TextView* view, int32_t x, int32_t y);

// Creates the MainView in the window's client area and shows the current
// lesson at LastPosition. A lesson that cannot be loaded is reported with
// "Resource not found" and leaves the view empty (result 0 all the same).
// Returns 1 when the view cannot be created. gApp.mainView owns the view.
int32_t CreateMainView(WindowHandle window);

// Follows a new client size (width, height in pixels): the view is laid
// out again inside the gutter and page margin, and the text that was at
// the top stays at the top.
void ResizeMainView(WindowHandle window, int32_t width, int32_t height);

// The page margin for the view's reading font when gApp.pageMargins is set
// (half a line), else 0.
int32_t PageMargin(TextView* view);

// The document offset shown first: the top line's start, or for a top row
// on a gap row the line above it; -1 without a view or a laid-out document.
int32_t FirstVisibleOffset(const TextView* view);

// Cell height of `view`'s reading font (StyleCode 1) now; 0 when the
// surface gives no metrics.
int32_t ReadingCellHeight(TextView* view);
// The cell height the view's face has at the desktop's own size (a
// FontSpec height of 0); 0 without a view or metrics.
int32_t DesktopCellHeight(TextView* view);

// The widest the text column may be: gApp.lineLength average characters of
// `view`'s reading font, in pixels; 0 (no limit) when the line length is 0.
int32_t MeasureWidth(TextView* view);

// Lays the MainView out in gApp.font (SetViewFont), places it for the new
// page margin, keeps the text that was at the top at the top, and repaints.
// Returns SetViewFont's result, -1 without a MainView.
int32_t ApplyMainViewFont(WindowHandle window);

// Paints the MainView with erase and brings the scroll bar in step.
void RepaintMainView(WindowHandle window);

// The key-down handling of the main window: returns 0 for a key it knows,
// 1 for any other.
intptr_t HandleMainViewKey(WindowHandle window, uint32_t virtualKey);

// The vertical-scroll handling of the main window (request code in the low
// word of wParam, thumb position in the high word as signed). Returns 1.
intptr_t HandleMainViewScroll(WindowHandle window, uint32_t message, uintptr_t wParam,
                              intptr_t lParam);

// The stylus-down handling: x and y are the low and high words of lParam.
void HandleMainViewTap(WindowHandle window, intptr_t lParam);

// The paint handling: PaintView of the MainView with erase.
void PaintMainView();

}  // namespace tav
