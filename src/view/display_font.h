// The display font as the reader chooses it: a face, a height and the code
// point at which Hebrew letters are drawn. Every view keeps its own copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

namespace tav {

// Units of a face name, its terminating 0 included.
constexpr size_t kFaceNameCapacity = 32;
static_assert(sizeof(LogicalFont::faceName) == kFaceNameCapacity * sizeof(char16_t));

// The display font and the code point at which Hebrew letters are drawn.
struct FontSpec {
    char16_t faceName[kFaceNameCapacity];  // 0-terminated within the field; empty = no choice yet
    int32_t height;                        // logical-font height; 0 = the platform's default
    int32_t asciiBase;                     // FontAsciiBase: 97, 224 or 1488
};

// Logical-font heights the reader accepts (either sign; 0 is the
// platform's default): beyond them no screen shows a line of text.
constexpr int32_t kMaxFontHeight = 200;
constexpr bool IsUsableFontHeight(int32_t height) {
    return height >= -kMaxFontHeight && height <= kMaxFontHeight;
}

// Copies `source` (0-terminated, or nullptr for none) into `dest`, keeping at
// most kFaceNameCapacity - 1 units and always terminating. Returns the
// number of units kept.
size_t CopyFaceName(char16_t (&dest)[kFaceNameCapacity], const char16_t* source);

}  // namespace tav
