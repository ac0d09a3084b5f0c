/*
 * Copies a face name into a fixed field, keeping at most capacity minus one units and zero-filling
 * the rest.
 */
#include "view/display_font.h"

namespace tav {

size_t CopyFaceName(char16_t (&dest)[kFaceNameCapacity], const char16_t* source) {
    size_t n = 0;
    while (source != nullptr && n < kFaceNameCapacity - 1 && source[n] != 0) {
        dest[n] = source[n];
        ++n;
    }
    for (size_t i = n; i < kFaceNameCapacity; ++i)
        dest[i] = 0;
    return n;
}

}  // namespace tav
