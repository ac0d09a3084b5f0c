// What assistive technology reads of the main view: the lesson as plain
// text in reading order (the very text `--print` writes), and which of its
// lines the view shows now and where.
#pragma once

#include <cstdint>
#include <string>

#include "store/document.h"

namespace tav {

struct TextView;

// The plain text of `document` as `--print` writes it: Hebrew in reading
// order, one line per record ended by "\n", a second "\n" after a record
// with the paragraph gap. UTF-8 in *text. Returns kOk, or the copy's
// result (kNoMemory ...) with *text empty.
int32_t LessonPlainText(const uint8_t* document, std::string* text);

// One shown line of the view: which line of the plain text its record is,
// and the rectangle's top and height on the view's surface.
struct ShownTextLine {
    uint32_t textLine;  // 0-based line of LessonPlainText's text
    int32_t top;
    int32_t height;
};

// The laid-out lines the view shows from its top row down, at least in
// part, into out[0 .. capacity); returns how many there are (which may be
// more than `capacity`: only that many are written). 0 without a document
// or a line table.
int32_t ShownTextLines(const TextView& view, ShownTextLine* out, int32_t capacity);

// Where position `at` of `document` lies in LessonPlainText's text, in
// UTF-16 code units from its start: a record's reading start is where its
// line starts, a position past the last record the text's end. kOk, or
// kNoMemory (*offset 0).
int32_t PlainTextOffset(const uint8_t* document, DocumentPosition at, int32_t* offset);

// The view's selection as the code units [*start, *end) of the lesson's
// plain text. False (both 0) when the view has no selection, an empty one,
// or memory ran out on the way.
bool SelectionTextRange(const TextView& view, int32_t* start, int32_t* end);

}  // namespace tav
