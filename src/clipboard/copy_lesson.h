// Copy and Append: the lesson a view shows, or the part of it selected, on
// the clipboard.
//
// The lesson is first rendered as plain text (plain_text.h, copy_text.h).
// With Hebrew letters drawn at a base up to 256 (97 or 224) that text goes
// on the clipboard as Unicode text with CR LF line ends, and Append joins it
// directly to the clipboard's text (its own line ends separate the lessons).
// With a base above 256 (1488, the Unicode Hebrew letters) the clipboard
// gets the text twice: as Unicode text with LF line ends, for every program
// that pastes plain text, and as a Rich Text document (rtf.h) that sets each
// paragraph's direction. Append then keeps what the clipboard held in both:
// its Rich Text is merged with the new one (a separator between them, and a
// separator line between the texts), and when it held only text, that text
// leads both as its first paragraphs.
//
// The clipboard is gPlatform.clipboard, opened once to read what an Append
// adds to and once to write. Everything is made before the clipboard is
// emptied, so a command that fails leaves it as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clipboard/copy_text.h"
#include "platform/constants.h"
#include "platform/result.h"

namespace tav {

struct TextView;

// Whether a command replaces what the clipboard holds or adds to it.
enum class ClipboardAction : uint8_t {
    kCopy,
    kAppend,
};

// The separator line between two copies in the plain text of an Append
// that merges Rich Text, as the Rich Text's separator shows it.
extern const char16_t kTextSeparator[];

// Results besides kOk, kMissing (the clipboard could not be opened or
// took nothing) and kNoMemory.
constexpr int kCopyOverflow = 1;  // the plain text did not fit; its message was shown
// Append found more on the clipboard than it adds to (another program's
// data, read no further): its message was shown, the clipboard is unchanged.
constexpr int kAppendTooLarge = 2;

// The most Append takes from another program's clipboard block: far more
// than any text a person appends lessons to, little enough that its copies
// and the merge stay a small part of the reader's memory.
constexpr size_t kMaxAppendedBlock = size_t{16} << 20;
extern const char16_t kAppendTooLargeText[];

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

// What a Copy or Append takes from the reader.
struct CopySource {
    const uint8_t* document;         // the lesson shown (nullptr: nothing is copied)
    const DocumentRange* selection;  // nullptr: the whole lesson
    int32_t letterBase;              // the base Hebrew letters are drawn at
    bool reverseOption;              // the Reverse option
    const char16_t* face;            // the face the reader draws with (nullptr: none)
    WindowHandle owner;              // of a message box
};

// The Copy and Append commands: the whole lesson, or the selection followed
// by its reference (copy_text.h, MakeSelectionCopy). Without a document
// nothing happens (kOk). Returns kOk, or kCopyOverflow, kAppendTooLarge,
// kMissing or kNoMemory with the clipboard left as it was; the caller
// decides what running out of memory means for the program. Another
// program's block larger than kMaxAppendedBlock is kAppendTooLarge: Append
// then tells the user and changes nothing, so the reader never runs out of
// memory for somebody else's data.
int CopyToClipboard(const CopySource& source, ClipboardAction action);

// CopyToClipboard of the whole lesson `view` shows.
int CopyLesson(const TextView* view, int32_t letterBase, bool reverseOption, WindowHandle owner,
               ClipboardAction action, const char16_t* face = nullptr);

// Puts `copy` on the clipboard as Unicode text (LF line ends as given) and
// Rich Text naming `face`, or with `action` kAppend after what the
// clipboard holds in both. Results as CopyToClipboard's.
int PutClipboardCopy(const CopyText& copy, const char16_t* face, ClipboardAction action);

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
// (optional out) then tells kOk, kMissing, kNoMemory or kAppendTooLarge (a
// block of more than kMaxAppendedBlock bytes, not looked into).
uint8_t* ReadClipboardData(uint32_t format, size_t* sizeBytes, int* status = nullptr);

}  // namespace tav
