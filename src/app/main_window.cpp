#include "app/main_window.h"

#include "app/about_box.h"
#include "app/choose_section.h"
#include "app/desktop.h"
#include "app/font_dialog.h"
#include "app/main_view.h"
#include "app/open_lesson.h"
#include "app/search_command.h"
#include "app/search_dialog.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/update_check.h"
#include "bookmarks/bookmark_list.h"
#include "bookmarks/menu_checks.h"
#include "clipboard/copy_lesson.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "view/paint.h"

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

bool IsCommandAvailable(uint16_t id) {
    switch (id) {
        case kCmdAbout:
        case kCmdCheckForUpdates:
        case kCmdFont:
        case kCmdReverse:
        case kCmdToday:
        case kCmdIndex:
        case kCmdChooseArticle:
        case kCmdBookmark:
        case kCmdPrevious:
        case kCmdNext:
        case kCmdExit:
        case kCmdZoomIn:
        case kCmdZoomOut:
        case kCmdZoomReset:
        case kCmdNight:
        case kCmdCopy:
        case kCmdAppend:
        case kCmdSearch:
        case kCmdSearchAgain:
            return true;
        default:
            // Every other id, the Go menu's own button included, runs nothing
            // here.
            return false;
    }
}

bool HandleCommand(WindowHandle window, uint16_t id) {
    switch (id) {
        case kCmdAbout:
            ShowAboutBox(window);
            return true;
        case kCmdCheckForUpdates:
            CheckForUpdates(window);
            return true;
        case kCmdFont:
            ChooseMainViewFont(window, false);
            return true;
        case kCmdReverse:
            UpdateReverseCheck(window, false);
            // Repainted at once; the scroll bar is not touched.
            PaintView(gApp.mainView, true);
            return true;
        case kCmdToday:
            OpenLesson(window, 0);
            return true;
        case kCmdIndex:
        case kCmdChooseArticle: {
            const uint16_t chosen = RunChooseSection(window, gApp.lesson, gApp.font);
            if (chosen != 0 && chosen != gApp.lesson) {
                OpenLesson(window, chosen);
            }
            return true;
        }
        case kCmdBookmark:
            ToggleBookmark(window, IsBookmarked());
            UpdateBookmarkCheck(window, true);
            return true;
        case kCmdPrevious:
            StepLesson(window, -1);
            return true;
        case kCmdNext:
            StepLesson(window, +1);
            return true;
        case kCmdSearch:
            RunSearchDialog(window);
            return true;
        case kCmdSearchAgain:
            SearchAgain(window);
            return true;
        case kCmdExit:
            if (gPlatform.window != nullptr) {
                gPlatform.window->DestroyWindow(window);
            }
            return true;
        case kCmdCopy:
        case kCmdAppend:
            // A copy without memory for its text would be a copy with a
            // lesson missing: the program gives up in order instead.
            if (CopyLesson(gApp.mainView, id == kCmdAppend) == kCopyNoMemory) {
                AbortForLackOfMemory();
            }
            return true;
        default:
            return HandleDesktopCommand(window, id);
    }
}

intptr_t MainWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case kWmCreate:
            gApp.mainWindow = window;
            // The desktop's bar is a widget beside the client area, built by
            // the platform layer before this message.
            ShowDesktopState(window);
            CreateMainView(window);
            UpdateReverseCheck(window, true);
            UpdateBookmarkCheck(window, true);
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
            if ((flags & 0xFFFF0000u) != 0 && (flags & kSwpNoActivate) != 0 &&
                gPlatform.window != nullptr) {
                gPlatform.window->DestroyWindow(window);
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
            HandleMainViewTap(window, lParam);
            return 0;
        case kWmQuitReader:
            if (gPlatform.window != nullptr) {
                gPlatform.window->DestroyWindow(window);
            }
            return 0;
        default:
            return DefaultHandling(window, message, wParam, lParam);
    }
}

}  // namespace tav
