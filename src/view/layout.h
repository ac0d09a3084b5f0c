// Line layout: breaking a document into the LineEntry table of a TextView.
//
// Text is broken at spaces and after hyphens to the view's width, in the font
// of each record's StyleCode. HebrewRuns are stored in display order; they are
// broken in reading order on a reversed copy and each line is recorded as the
// range of stored bytes it shows. Hanging paragraphs set their first word in
// a label column; alignment places each line left, right or centred.
//
// Cost: one conversion of each text record, two text measurements per line
// (three for a line that takes one character that does not fit), one font
// selection per change of StyleCode, one temporary copy per HebrewRun
// record; the line table grows 128 entries at a time and is kept.
#pragma once

#include <cstdint>

#include "platform/result.h"
#include "platform/surface.h"
#include "view/text_view.h"

namespace tav {

// Measures `*count` LetterForm bytes of `text` (converted with `letterBase`
// through the ConversionBuffer, never reversed) against `*width` pixels.
// In/out: on return *count is how many characters fit and *width their
// width. Returns false, with both 0, when the text cannot be converted (no
// memory): a measurement that was not made must not pass for an empty fit.
bool MeasureText(Surface* surface, const uint8_t* text, int32_t letterBase, int32_t* width,
                 uint32_t* count);

// Whether LayoutDocument would take `document` rather than refuse it as
// malformed: its first AttributeByte is not 0, and its first record has text
// or is a rule.
bool CanLayOutDocument(const uint8_t* document);

// What LayoutDocument does with the document the view holds.
enum class PreviousDocument : uint8_t {
    kKeep,     // `document` is the view's own, laid out again (a new width or font)
    kRelease,  // `document` replaces it: the view's document is freed first
};

// Lays `document` out for the view's width and makes it the view's document.
// Clears the highlight first, and rowCount and lastTopRow once the document
// is accepted for layout; topRow is left alone.
//   kOk          done: the view owns `document`.
//   kNoDocument  no document: with kRelease the view's document is freed.
//   kMissing     no view.
//   kMalformed   first AttributeByte 0, or an empty first text record:
//                nothing else changes (the view keeps its document, lines and
//                rows); `document` stays the caller's.
//   kNoMemory    out of memory (a table, a reversed copy or a measurement), or
//                more lines or rows than 16 bits count: the layout stops with
//                the table ended where it got; the view does not take
//                `document`, which stays the caller's to free. (With kRelease
//                the view's previous document is already gone: the view has
//                none.)
// `document` must end with an AttributeByte of 0 inside its buffer, as
// LoadLesson's padding guarantees even for a damaged record.
// A line into which not even one character fits takes one character anyway,
// so every line consumes text and the layout always ends.
int32_t LayoutDocument(TextView* view, uint8_t* document, PreviousDocument previous);

// Makes the row of the first line that holds `offset` (start <= offset <=
// LineStoredEnd, so a hanging label counts as its line's) the top row, or
// lastTopRow if that is smaller. Returns 1, or 0 (nothing changes) when no
// line holds it.
int32_t TopLineForOffset(TextView* view, uint16_t offset);

}  // namespace tav
