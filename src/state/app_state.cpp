/*
 * Defines the program state and switches, and clears them after releasing the blocks they own.
 */
#include "state/app_state.h"

#include "search/search_lessons.h"

namespace tav {

AppState gApp{};
Switches gSwitches{};

void ResetAppState() {
    FreeBookmarks(&gApp.bookmarks);
    ReleaseMatchList(&gApp.searchResults);
    // Releasing comes first, because clearing to zeros loses the bookmark and match list pointers.
    gApp = AppState{};
}

void ResetProgramState() {
    ResetAppState();
    gSwitches = Switches{};
    ReleaseDecodedLessons();
}

}  // namespace tav
