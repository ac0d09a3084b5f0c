// Shell: what the program asks of its desktop besides windows and drawing.
//
// For now: message boxes. Opening a web address, the local date and the
// program's file path join it as their subsystems arrive.
#pragma once

#include <cstdint>

#include "platform/constants.h"

namespace tav {

class Shell {
  public:
    virtual ~Shell() = default;

    // Shows `text` with `caption` (nullptr: the platform's default caption)
    // over `owner` (0: no owner) and waits for an answer. `flags` combine the
    // kMb* button and icon values. Returns the kId* value of the button pressed.
    virtual int32_t MessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption,
                               uint32_t flags) = 0;
};

}  // namespace tav
