#include "platform/platform.h"

namespace tav {

Platform gPlatform{};

void ResetPlatform() {
    gPlatform = Platform{};
}

int32_t ShowMessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                       uint32_t flags) {
    if (gPlatform.shell == nullptr)
        return kIdOk;
    return gPlatform.shell->MessageBox(owner, text, caption, flags);
}

}  // namespace tav
