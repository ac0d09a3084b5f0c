/*
 * Keeps the Go menu's check marks in step with program state: Reverse with FlagReverse and the
 * view's reverse option, and Bookmark with whether the current lesson is bookmarked. Each mark is
 * set through gPlatform.window and is left alone when no window host is set; the flag and the view
 * still change.
 */
#include "app/menu_checks.h"

#include "bookmarks/bookmark_list.h"
#include "platform/messages.h"
#include "platform/platform.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace tav {
namespace {

// FlagReverse and the view's own copy of the option, as `on` says.
void SetReverse(bool on) {
    if (on) {
        gApp.appFlags |= FlagReverse;
    } else {
        gApp.appFlags &= ~FlagReverse;
    }
    if (gApp.mainView != nullptr) {
        gApp.mainView->reverse = on;
    }
}

}  // namespace

void SetCheckMark(WindowHandle window, uint16_t id, bool checked) {
    if (gPlatform.window != nullptr) {
        gPlatform.window->SetMenuCheck(window, id, checked);
    }
}

bool ToggleCheckMark(WindowHandle window, uint16_t id) {
    WindowHost* host = gPlatform.window;
    // With no host there is no mark to read, so the toggle reports checked; otherwise the new
    // state is the opposite of the mark shown now.
    const bool checked = host == nullptr || !host->GetMenuCheck(window, id);
    SetCheckMark(window, id, checked);
    return checked;
}

void ShowReverseCheck(WindowHandle window) {
    const bool on = (gApp.appFlags & FlagReverse) != 0;
    SetCheckMark(window, kCmdReverse, on);
    SetReverse(on);
}

void ToggleReverse(WindowHandle window) {
    SetReverse(ToggleCheckMark(window, kCmdReverse));
}

void ShowBookmarkCheck(WindowHandle window) {
    SetCheckMark(window, kCmdBookmark, IsBookmarked(gApp.bookmarks, gApp.lesson));
}

}  // namespace tav
