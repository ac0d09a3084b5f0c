#include "platform/console_shell.h"

#include <cstdio>
#include <string>

#include "platform/utf.h"

namespace tav {

int32_t ConsoleShell::MessageBox(WindowHandle /*owner*/, const char16_t* text,
                                 const char16_t* caption, uint32_t flags) {
    std::string line;
    if (caption != nullptr && caption[0] != 0)
        line = Utf16ToUtf8(caption) + ": ";
    line += Utf16ToUtf8(text);
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // Nobody can answer on a console: take the first button of the box.
    switch (flags & kMbButtonMask) {
        case kMbYesNoCancel:
        case kMbYesNo:
            return kIdYes;
        default:
            return kIdOk;
    }
}

}  // namespace tav
