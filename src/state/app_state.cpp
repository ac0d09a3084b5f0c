#include "state/app_state.h"

namespace tav {

AppState gApp{};
Switches gSwitches{};

void ResetAppState() {
    FreeBookmarks(&gApp.bookmarks);
    ReleaseMatchList(&gApp.searchResults);
    gApp = AppState{};
}

void ResetProgramState() {
    ResetAppState();
    gSwitches = Switches{};
}

}  // namespace tav
