// The plain-text rendering of a document, as Copy puts it on the clipboard.
//
// Every record becomes one line ended by CR LF, and a record with the
// paragraph gap a second CR LF; indentation becomes spaces (before the text,
// after it for a Hebrew run), a rule becomes a run of hyphens. Letters are
// converted with ToDisplayText through gConversion: Hebrew runs in the mode
// the caller gives (its letter base and Reverse choice), other text unchanged.
//
// Cost: one walk to size the buffer, one allocation, one walk to render.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "platform/result.h"
#include "store/display_text.h"

namespace tav {

// Results besides kOk and kNoMemory (a conversion found no memory; no
// message is shown).
constexpr int kPlainTextOverflow = 1;  // the text did not fit; the message was shown

// The text of the overflow message box.
extern const char16_t kPlainTextOverflowText[];

// Allocates a buffer large enough for the plain text of `document` (a walk
// that counts records, gaps, rule hyphens and indents, plus half the text's
// length again as spare room). Returns the buffer and stores its size in
// bytes in *sizeBytes; the caller owns it and releases it with tav::Free.
// Returns nullptr, leaving *sizeBytes untouched, when memory runs out.
char16_t* AllocPlainText(const uint8_t* document, uint32_t* sizeBytes);

// Renders `document` into `buffer` of `sizeBytes` bytes (an odd byte is not
// used) and terminates it with a 0 unit, converting Hebrew runs in `hebrew`.
// Never writes past the buffer.
// Returns kOk; kPlainTextOverflow after showing the message
// "(obuf > (start + size))" over `owner` when the text with its terminator
// did not fit
// (the buffer then holds a terminated prefix, if it has room for anything);
// kNoMemory when a conversion found no memory (the buffer holds
// the text up to that record, terminated).
int RenderPlainText(const uint8_t* document, char16_t* buffer, uint32_t sizeBytes,
                    ConversionMode hebrew, WindowHandle owner);

}  // namespace tav
