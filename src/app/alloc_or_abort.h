// AllocOrAbort: allocation whose failure ends the program in order.
//
// For allocations the program cannot do without: when memory runs out it
// shows "There is not enough memory, aborting", saves the settings
// (SaveSettings, which writes nothing while start-up is still loading them)
// and returns nullptr; the caller abandons its operation.
#pragma once

#include <cstddef>

namespace tav {

extern const char16_t kOutOfMemoryText[];

// A block of `size` bytes from Alloc that the caller releases with Free, or
// nullptr after the message box and SaveSettings.
void* AllocOrAbort(size_t size);

}  // namespace tav
