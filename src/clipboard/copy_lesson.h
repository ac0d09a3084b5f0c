// Copy and Append: the lesson a view shows, on the clipboard.
//
// The lesson is first rendered as plain text (plain_text.h). With Hebrew
// letters drawn at a base up to 256 (97 or 224) that text goes on the
// clipboard as Unicode text; with a base above 256 (1488, the Unicode Hebrew
// letters) it goes as a right-to-left Rich Text document (rtf.h) instead,
// and that is all the clipboard then holds. Append adds the lesson to what
// the clipboard holds in that same format: plain text is joined directly
// (its own line ends separate the lessons), Rich Text documents are merged
// into one with a separator between the lessons. Data in the other format
// is lost, as every command empties the clipboard.
//
// The clipboard is gPlatform.clipboard, opened once to read what an Append
// adds to and once to write. Everything is made before the clipboard is
// emptied, so a command that fails leaves it as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/constants.h"
#include "platform/result.h"

namespace tav {

struct TextView;

// Results besides kOk, kMissing (the clipboard could not be opened or
// took nothing) and kNoMemory.
constexpr int kCopyOverflow = 1;  // the plain text did not fit; its message was shown

// The name under which the Rich Text format is registered.
extern const char16_t kRichTextFormatName[];

// The text Copy makes of `document` with Hebrew letters at `letterBase`
// and the Reverse option `reverseOption`: a new 0-terminated block that the
// caller releases with tav::Free. For bases above 256 Hebrew runs are turned
// the other way from the screen's: reversed with their brackets mirrored
// when the Reverse option is off (so they come out in reading order), as
// stored when it is on; for lower bases they follow the Reverse option as
// the screen does. nullptr with *result (out) set to kCopyOverflow (after
// the rendering's message, shown over `owner`) or kNoMemory.
char16_t* MakeCopyText(const uint8_t* document, int32_t letterBase, bool reverseOption,
                       WindowHandle owner, int* result);

// The Copy (`append` false) and Append (`append` true) commands for `view`,
// whose lesson the reader shows with Hebrew letters at `letterBase` and the
// Reverse option `reverseOption`; a message is shown over `owner`. Without
// a view or a document nothing happens (kOk). Returns kOk, or
// kCopyOverflow, kMissing or kNoMemory with the clipboard left as it was;
// the caller decides what running out of memory means for the program.
int CopyLesson(const TextView* view, int32_t letterBase, bool reverseOption, WindowHandle owner,
               bool append);

// Puts `text` (0-terminated UTF-16) on the clipboard in the format
// `letterBase` chooses: for bases above 256 as PutClipboardRtf does, else as
// Unicode text, after the clipboard's Unicode text (up to its terminator)
// when `append` is set. Results as CopyLesson's.
int PutClipboardText(const char16_t* text, int32_t letterBase, bool append);

// Puts `text` on the clipboard as a Rich Text document: its own, or when
// `append` is set merged onto the document the clipboard holds. Results as
// CopyLesson's.
int PutClipboardRtf(const char16_t* text, bool append);

// A copy of the clipboard's block of `format` without its terminator: a new
// block that the caller releases with tav::Free, its size in bytes in
// *sizeBytes (out; 2 x the UTF-16 units before the first 0 unit for
// kCfUnicodeText, the bytes before the first 0 byte for any other format,
// never beyond the block's end). nullptr with *sizeBytes 0 when there is
// nothing to copy (no clipboard, no such block, an empty one); *status
// (optional out) then tells kOk, kMissing or kNoMemory.
uint8_t* ReadClipboardData(uint32_t format, size_t* sizeBytes, int* status = nullptr);

}  // namespace tav
