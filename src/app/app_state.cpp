/*
 * Holds the global AppState, which ResetAppState returns to default values.
 */
#include "app/app_state.h"

namespace tav {

AppState gApp{};

void ResetAppState() {
    gApp = AppState{};
}

}  // namespace tav
