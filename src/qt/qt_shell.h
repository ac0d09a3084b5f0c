// The Shell of the reader window: message boxes as QMessageBox, with the
// program's texts, captions, buttons and icons, and web addresses handed to
// the desktop (QDesktopServices). The local date and the program path come
// from the system as in every shell.
#pragma once

#include "platform/shell.h"

namespace tav::qt {

class QtShell final : public Shell {
  public:
    int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                       uint32_t flags) override;
    // A question box with the answers' own names as its buttons.
    int32_t AskNamed(WindowHandle owner, const char16_t* question, const char16_t* plain,
                     const char16_t* caption, const AnswerNames& names) override;
    // Asks the desktop to open `address` and returns at once; a desktop that
    // cannot open it is not reported (no message box).
    bool OpenWebPage(WindowHandle owner, const char16_t* address) override;
};

}  // namespace tav::qt
