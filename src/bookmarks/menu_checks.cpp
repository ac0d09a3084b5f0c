/*
 * Sets or toggles the Go menu's check marks through gPlatform.window and keeps the program's state
 * in step with them. SetMenuCheck works out the new state and shows it; UpdateReverseCheck writes
 * that state back into gApp, and UpdateBookmarkCheck only shows it.
 */
#include "bookmarks/menu_checks.h"

#include "bookmarks/bookmark_list.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace tav {

int32_t SetMenuCheck(WindowHandle window, bool set, uint16_t id, uint32_t wanted) {
    WindowHost* host = gPlatform.window;
    int32_t state = 0;
    if (set) {
        state = wanted != 0 ? 1 : 0;
    } else {
        // A toggle reads the current mark; with no window host the mark counts as unchecked, so
        // the result is 1.
        state = host != nullptr && host->GetMenuCheck(window, id) ? 0 : 1;
    }
    if (host != nullptr) {
        host->SetMenuCheck(window, id, state == 1);
    }
    return state;
}

void UpdateReverseCheck(WindowHandle window, bool set) {
    const int32_t state = SetMenuCheck(window, set, kCmdReverse, gApp.appFlags & FlagReverse);
    // The returned state decides, not the old flag, so a toggle flips FlagReverse along with the
    // mark.
    if (state == 1) {
        gApp.appFlags |= FlagReverse;
    } else {
        gApp.appFlags &= ~FlagReverse;
    }
    // The view draws with its own copy of the option.
    if (gApp.mainView != nullptr) {
        gApp.mainView->reverse = state == 1;
    }
}

void UpdateBookmarkCheck(WindowHandle window, bool set) {
    SetMenuCheck(window, set, kCmdBookmark, IsBookmarked() ? 1 : 0);
}

}  // namespace tav
