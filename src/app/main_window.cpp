#include "app/main_window.h"

#include "app/about_box.h"
#include "app/commands.h"
#include "app/desktop.h"
#include "app/lesson_history.h"
#include "app/main_view.h"
#include "app/menu_checks.h"
#include "app/search_results.h"
#include "app/selection.h"
#include "app/session.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "state/app_state.h"

namespace tav {
namespace {

intptr_t DefaultHandling(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowHost* host = gPlatform.window;
    return host != nullptr ? host->DefWindowProc(window, message, wParam, lParam) : 0;
}

// The window-position notification stands for the shell asking the program
// to close: any bit of the upper half of the flags word together with
// "no activation".
constexpr uint32_t kSwpNoActivate = 0x0010;

}  // namespace

void CloseMainWindow(WindowHandle window) {
    if (gPlatform.window != nullptr) {
        gPlatform.window->DestroyWindow(window);
    }
}

intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case kWmCreate:
            gApp.mainWindow = window;
            // The desktop's bar is a widget beside the client area, built by
            // the platform layer before this message.
            ShowDesktopState(window);
            ShowTodayAtStartCheck(window);
            CreateMainView(window);
            ShowReverseCheck(window);
            ShowBookmarkCheck(window);
            return 0;
        case kWmDestroy:
            if (gApp.mainView != nullptr && gPlatform.window != nullptr) {
                gPlatform.window->ReleaseDC(window, gApp.mainView->surface);
            }
            SaveSettings();
            return 0;
        case kWmSize: {
            const auto size = static_cast<uintptr_t>(lParam);
            ResizeMainView(window, static_cast<int32_t>(LowWord(size)),
                           static_cast<int32_t>(HighWord(size)));
            return 0;
        }
        case kWmActivate:
            if (gSwitches.ignoreActivate != 0) {
                return DefaultHandling(window, message, wParam, lParam);
            }
            // The handheld hid its task bar and input-panel button here; a
            // desktop window has neither.
            return 0;
        case kWmPaint:
            PaintMainView();
            return 0;
        case kWmSettingChange:
            return 0;
        case kWmWindowPosChanged: {
            const auto flags = static_cast<uint32_t>(lParam);
            if ((flags & 0xFFFF0000u) != 0 && (flags & kSwpNoActivate) != 0) {
                CloseMainWindow(window);
            }
            return 0;
        }
        case kWmHelp:
            ShowAboutBox(window);
            return 0;
        case kWmKeyDown:
            return HandleMainViewKey(window, static_cast<uint32_t>(wParam));
        case kWmCommand:
            if (HandleCommand(window, static_cast<uint16_t>(LowWord(wParam)))) {
                return 0;
            }
            return DefaultHandling(window, message, wParam, lParam);
        case kWmVScroll:
            return HandleMainViewScroll(window, message, wParam, lParam);
        case kWmLButtonDown:
            // A tap pages; it also lets go of what was selected.
            ClearSelection(window);
            HandleMainViewTap(window, lParam);
            return 0;
        case kWmSelectStart:
            SelectionPress(window, static_cast<int32_t>(LowWord(static_cast<uintptr_t>(lParam))),
                           static_cast<int32_t>(HighWord(static_cast<uintptr_t>(lParam))),
                           LowWord(wParam), HighWord(wParam));
            return 0;
        case kWmSelectDrag:
            // Signed: the pointer may have left the view above or left of it.
            SelectionDrag(window, static_cast<int16_t>(LowWord(static_cast<uintptr_t>(lParam))),
                          static_cast<int16_t>(HighWord(static_cast<uintptr_t>(lParam))));
            return 0;
        case kWmSelectEnd:
            SelectionRelease(window);
            return 0;
        case kWmQuitReader:
            CloseMainWindow(window);
            return 0;
        case kWmShowResult:
            ShowSearchResult(static_cast<uint32_t>(wParam));
            return 0;
        default:
            return DefaultHandling(window, message, wParam, lParam);
    }
}

}  // namespace tav
