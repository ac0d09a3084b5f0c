// The text of a copy: a whole document or a range of it, with one
// AttributeByte per line so that Rich Text can set every paragraph's
// direction and alignment as the lesson does.
//
// A range is a DocumentRange (store/document.h).
//
// Cost: one walk to size the text, one allocation each for the text and the
// line attributes, one walk to write them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/result.h"
#include "store/display_text.h"
#include "store/document.h"

namespace tav {

// How a copy ends its lines.
enum class LineEnds : uint8_t {
    kCrLf,  // as the handheld's clipboard had it
    kLf,    // as desktop programs paste plain text
};

// A copy's text and the AttributeByte of each of its lines (a line ends at
// every line end the text holds; the part after the last one is a line too
// when it is not empty). Both blocks are owned; ReleaseCopyText frees them.
struct CopyText {
    char16_t* text;           // 0-terminated
    uint8_t* lineAttributes;  // lineCount entries
    size_t lineCount;
};

void ReleaseCopyText(CopyText* copy);

// Renders `document` into *out (cleared first) as Copy does: a line per
// record (indent as spaces, a rule as hyphens, a second line end after a
// record with the paragraph gap), Hebrew runs converted in `hebrew`, other
// text unchanged. Without `range` the whole document; with one only what it
// covers, the lesson's heading (title and subtitle) left out: a record cut
// at its reading start loses its indent, one cut at its reading end its
// line end, and a rule is copied only when the range covers it whole.
// Returns kOk or kNoMemory (*out then empty).
int MakeCopyTextOf(const uint8_t* document, const DocumentRange* range, ConversionMode hebrew,
                   LineEnds lineEnds, CopyText* out);

// The reference of `range` as Bible readers write it, "— Psalm 23:1–3":
// the lesson's subtitle, and the first and last verse the range touches
// (one verse: ":1"; none: the subtitle alone). A verse is a record with a
// hanging label that is a number: digits, or Hebrew letters counted by
// their values. Writes at most `capacity` units with a terminating 0 into
// `out`; returns the units before the 0, 0 when the lesson has no subtitle.
size_t MakeReference(const uint8_t* document, const DocumentRange& range, char16_t* out,
                     size_t capacity);

// The range of verses `first` to `last` (first <= last): from the reading
// start of the first record that is verse `first` to the reading end of the
// last record of verse `last` that follows it before any other verse
// `first` (a lesson holds its verses twice, in Hebrew and in English: this
// is the first of them). False when no record is verse `first`.
bool FindVerses(const uint8_t* document, int32_t first, int32_t last, DocumentRange* range);

// The copy of `range` followed by its reference on a line of its own
// (without a subtitle, the copy alone). Results as MakeCopyTextOf's.
int MakeSelectionCopy(const uint8_t* document, const DocumentRange& range, ConversionMode hebrew,
                      LineEnds lineEnds, CopyText* out);

}  // namespace tav
