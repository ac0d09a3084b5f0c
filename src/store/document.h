// The document format that every reader of lesson text shares.
//
// A document is a run of records with nothing between them:
//   AttributeByte, ParameterByte, text bytes up to and including a 0 byte.
// An AttributeByte of 0 ends the document. Documents come from LoadLesson,
// which always appends that final 0, so walking one never runs off its end.
//
// AttributeByte:  0x07 == 7 rule | 0x02 small | 0x04 large | 0x08 bold |
//                 0x0C blue | 0x10 HebrewRun | 0x60 alignment | 0x80 gap
// ParameterByte of text: 0x3F indent | 0xC0 HangingLevel;
//                of a rule: its width (see RuleWidthPixels).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tav {

// Alignment values of an AttributeByte (0x60 counts as left).
constexpr uint8_t kAlignLeft = 0x00;
constexpr uint8_t kAlignRight = 0x20;
constexpr uint8_t kAlignCentre = 0x40;

constexpr uint8_t kAttrSmall = 0x02;
constexpr uint8_t kAttrLarge = 0x04;
constexpr uint8_t kAttrBold = 0x08;
constexpr uint8_t kAttrHebrewRun = 0x10;
constexpr uint8_t kAttrGap = 0x80;

// Header records that the title banner shows.
constexpr uint8_t kAttrTitle = 0xCC;
constexpr uint8_t kAttrHebrewTitle = 0xDC;
constexpr uint8_t kAttrSubtitle = 0xC1;
constexpr uint8_t kAttrHebrewSubtitle = 0xD1;

// LetterForm: the 27 Hebrew letters are the bytes 0x61..0x7B; inside a
// HebrewRun 0x7E stands for '{'.
constexpr uint8_t kFirstLetter = 0x61;
constexpr uint8_t kLastLetter = 0x7B;
constexpr int32_t kLetterCount = kLastLetter - kFirstLetter + 1;

// Letter `letter` (kFirstLetter..kLastLetter) as the code unit that draws it
// at letter base `base`.
constexpr char16_t LetterToUnit(uint8_t letter, int32_t base) {
    return static_cast<char16_t>(base + (letter - kFirstLetter));
}

// The letter that code unit `unit` draws at letter base `base`, or 0 for a
// unit that is none of the letters there.
constexpr uint8_t UnitToLetter(int32_t unit, int32_t base) {
    return unit >= base && unit < base + kLetterCount
               ? static_cast<uint8_t>(kFirstLetter + (unit - base))
               : 0;
}
constexpr uint8_t kBraceInHebrew = 0x7E;

inline bool IsRuleRecord(uint8_t attribute) {
    return (attribute & 0x07) == 0x07;
}
inline uint8_t StyleCode(uint8_t attribute) {
    return attribute & 0x1F;
}
inline bool IsHebrewRun(uint8_t attribute) {
    return (attribute & kAttrHebrewRun) != 0;
}
inline bool HasGap(uint8_t attribute) {
    return (attribute & kAttrGap) != 0;
}
inline bool IsBold(uint8_t attribute) {
    return (attribute & kAttrBold) != 0;
}
// Bold and large together paint the text blue.
inline bool IsBlue(uint8_t attribute) {
    return (attribute & 0x0C) == 0x0C;
}
inline uint8_t Alignment(uint8_t attribute) {
    const uint8_t a = attribute & 0x60;
    return a == 0x60 ? kAlignLeft : a;
}

inline uint8_t Indent(uint8_t parameter) {
    return parameter & 0x3F;
}
inline uint8_t HangingLevel(uint8_t parameter) {
    return static_cast<uint8_t>(parameter >> 6);
}

// Width of a RuleRecord in the view: 0 for no rule, 1..160 pixels, and
// 161..255 as (p - 160) * 2 percent of the view width, at most the view width.
int32_t RuleWidthPixels(uint8_t parameter, int32_t viewWidth);

// Width of a RuleRecord in plain text, in hyphens (0 for no rule).
int32_t RuleWidthHyphens(uint8_t parameter);

// The font height of a StyleCode for a FontSpec height: large (0x04) is
// h * 5 / 4 (20 for h == 0), else small (0x02) h * 6 / 8 (14 for h == 0),
// else h unchanged. Integer division truncates toward zero.
int32_t StyleFontHeight(uint8_t styleCode, int32_t fontHeight);

// One record read in place. `text` points into the document.
struct DocumentRecord {
    const uint8_t* start;  // the AttributeByte
    uint8_t attribute;
    uint8_t parameter;
    const uint8_t* text;  // the paragraph, 0-terminated
    uint32_t textLength;  // bytes before the terminating 0
    const uint8_t* next;  // where the following record starts
};

// Reads the record at `at`. Returns false (leaving *out untouched) at the
// end marker, an AttributeByte of 0.
bool ReadRecord(const uint8_t* at, DocumentRecord* out);

// What walking a whole document of `size` bytes finds (CheckDocument).
constexpr int32_t kDocumentSound = 0;
constexpr int32_t kDocumentStartsAtItsEnd = 1;    // the first AttributeByte is 0
constexpr int32_t kDocumentRecordRunsPast = 2;    // a record starts too near the end for its
                                                  // AttributeByte and ParameterByte
constexpr int32_t kDocumentFirstRecordEmpty = 3;  // no text in a first record that is no rule
constexpr int32_t kDocumentTrailingBytes = 4;    // bytes follow the end marker (ignored by readers)
constexpr int32_t kDocumentLastTextUnended = 5;  // the last text ends only at the loader's 0
                                                 // (readable; a compiled lesson has its own)
constexpr int32_t kDocumentDataPastSize = 6;     // compressed data is left over once the header's
                                                 // uncompressed size is made (LoadLessonChecked)

struct DocumentCheck {
    int32_t problem;  // kDocument*
    uint32_t offset;  // where: the record that runs past, the end marker, or the declared size
    uint32_t count;   // kDocumentTrailingBytes: how many bytes follow;
                      // kDocumentDataPastSize: how many compressed bytes are left over
};

// Walks the `size` bytes of a document record by record, as the loader
// hands it out (a 0 at index `size` and more after it). A document that
// starts at its end marker, or that has a record whose AttributeByte and
// ParameterByte are not both within its bytes, does not walk cleanly: no
// reader may take it for whole. A last record whose text is ended by the
// loader's 0 walks cleanly.
DocumentCheck CheckDocument(const uint8_t* document, uint32_t size);

// Whether the check means the document cannot be read at all.
inline bool DocumentUnreadable(const DocumentCheck& check) {
    return check.problem == kDocumentStartsAtItsEnd || check.problem == kDocumentRecordRunsPast ||
           check.problem == kDocumentDataPastSize;
}

// One sentence for the check (lower case, no full stop) in `out`
// (`capacity` bytes, always terminated); returns its length.
size_t DocumentCheckText(const DocumentCheck& check, char* out, size_t capacity);

// The title or subtitle of a lesson. An absent one has every field 0.
struct HeaderField {
    uint32_t textLength;
    int32_t measuredWidth;  // 0 here; the title banner fills it in
    uint8_t attribute;
    const uint8_t* text;  // inside the document
};

// Fills the destinations that are given (either may be nullptr): a title is
// only the first record (0xCC or 0xDC); a subtitle (0xC1 or 0xD1) is the
// first record or the one right after a title.
void ReadDocumentHeader(const uint8_t* document, HeaderField* title, HeaderField* subtitle);

// A position in a document: a record and a byte offset in that record's
// stored text (a boundary between stored bytes, 0..its length). A range runs
// from one position to another in reading order: text outside Hebrew runs
// reads in stored order; a Hebrew run is stored in display order, so it
// reads from its last stored byte towards its first, and a range that
// starts inside one covers the stored bytes before its start offset.
struct DocumentPosition {
    uint16_t record;  // index of the record, 0 the first
    uint16_t offset;  // stored bytes of its text before the position
};

struct DocumentRange {
    DocumentPosition from;  // the first in reading order
    DocumentPosition to;
};

// The stored bytes [*lo, *hi) of the text of record number `index`
// (`length` bytes, a Hebrew run or not) that `range` (normalized) covers;
// false when the record lies outside it (*lo and *hi untouched).
bool StoredBytesInRange(const DocumentRange& range, uint16_t index, uint32_t length, bool hebrew,
                        uint32_t* lo, uint32_t* hi);

// The record whose text holds document offset `offset` (the byte after its
// text counts as its own: the position at its end), as a position; false
// when the offset lies before the first text or past the end marker.
bool PositionOfOffset(const uint8_t* document, uint32_t offset, DocumentPosition* out);

// Finds record number `index` (0 the first); false past the last.
bool FindRecord(const uint8_t* document, uint16_t index, DocumentRecord* record);

// The records of `document` before its end marker.
uint16_t RecordCount(const uint8_t* document);

// Whether `a` comes before `b` in reading order (false when equal).
bool ReadsBefore(const uint8_t* document, DocumentPosition a, DocumentPosition b);

// `range` with its ends in reading order and its offsets within their
// records' text; a record past the last is taken as the end of the last.
DocumentRange NormalizeRange(const uint8_t* document, DocumentRange range);

// The positions where the reading of record `record` starts and ends.
DocumentPosition ReadingStart(const uint8_t* document, uint16_t record);
DocumentPosition ReadingEnd(const uint8_t* document, uint16_t record);

}  // namespace tav
