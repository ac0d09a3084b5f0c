// WindowHost: what the program's window procedures ask of their windows.
//
// The core's window procedures (the main window's and, later, the dialogs')
// take the program's own messages (messages.h) and reach back to their window
// only through this interface: a surface to draw on, the client rectangle,
// menu check marks, the vertical scroll bar, destroying the window and
// ending the message loop. The Qt layer implements it over its widgets; tests
// use a fake that records every call.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "platform/surface.h"

namespace tav {

class WindowHost {
  public:
    virtual ~WindowHost() = default;

    // The surface that paints the client area of `window`, valid until it is
    // handed back with ReleaseDC; nullptr when there is none.
    virtual Surface* GetDC(WindowHandle window) = 0;
    virtual void ReleaseDC(WindowHandle window, Surface* surface) = 0;

    // The client area (out): left and top 0, right and bottom its size.
    virtual void GetClientRect(WindowHandle window, SurfaceRect* out) = 0;

    // Sets or clears the check mark of the menu item with command `id`.
    virtual void SetMenuCheck(WindowHandle window, uint16_t id, bool checked) = 0;
    // Whether the menu item with command `id` is checked.
    virtual bool GetMenuCheck(WindowHandle window, uint16_t id) = 0;

    // Sets the vertical scroll bar's range `minimum`..`maximum`, its
    // position and its page (how many units one screen shows, which sizes
    // the thumb; 0 when unknown), and redraws it when `redraw`.
    virtual void SetScrollInfo(WindowHandle window, int32_t minimum, int32_t maximum,
                               int32_t position, int32_t page, bool redraw) = 0;

    // Destroys `window`. The window procedure receives kWmDestroy before
    // this returns.
    virtual void DestroyWindow(WindowHandle window) = 0;

    // Asks the message loop to end with `exitCode` once the current message
    // has been handled.
    virtual void PostQuitMessage(int32_t exitCode) = 0;

    // Night reading: draws the window's page light on dark (the program's
    // colours mapped to a dark palette with the same contrasts) or as it is.
    virtual void SetNight(WindowHandle window, bool on) = 0;
    // Whether the desktop's colour scheme is dark.
    virtual bool DesktopPrefersDark() = 0;

    // Shows the search results list with its `count` rows (the program's
    // gApp.searchResults), or fills it again when it is shown already.
    virtual void ShowSearchResults(WindowHandle window, uint32_t count) = 0;
    // Whether the search results list is on the screen (false before it was
    // first shown and after the reader closed it).
    virtual bool SearchResultsShown(WindowHandle window) = 0;

    // The platform's own handling of a message the program leaves alone.
    virtual intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                   intptr_t lParam) = 0;
};

}  // namespace tav
