// The Shell of the command-line tools and of the reader's display-less modes:
// a message box becomes one line on stderr ("CAPTION: TEXT", or the text
// alone without a caption) and is answered with the box's default button.
#pragma once

#include "platform/shell.h"

namespace tav {

class ConsoleShell final : public Shell {
  public:
    int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                       uint32_t flags) override;
};

}  // namespace tav
