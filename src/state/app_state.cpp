#include "state/app_state.h"

namespace tav {

AppState gApp{};
Switches gSwitches{};

void ResetAppState() {
    FreeBookmarks(&gApp.bookmarks);
    gApp = AppState{};
}

void ResetProgramState() {
    ResetAppState();
    gSwitches = Switches{};
}

}  // namespace tav
