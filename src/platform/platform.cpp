/*
 * Defines the single gPlatform record and two shell helpers that fall back to a fixed answer when
 * no shell is set.
 */
#include "platform/platform.h"

namespace tav {

Platform gPlatform{};

void ResetPlatform() {
    // A value-initialized Platform has every pointer nullptr.
    gPlatform = Platform{};
}

int32_t ShowMessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                       uint32_t flags) {
    if (gPlatform.shell == nullptr)
        return kIdOk;
    return gPlatform.shell->MessageBox(owner, text, caption, flags);
}

int32_t AskNamed(WindowHandle owner, const char16_t* question, const char16_t* plain,
                 const char16_t* caption, const AnswerNames& names) {
    // With no shell, the answer is the one names gives for escape, as if the question had been
    // dismissed.
    if (gPlatform.shell == nullptr)
        return names.escape;
    return gPlatform.shell->AskNamed(owner, question, plain, caption, names);
}

}  // namespace tav
