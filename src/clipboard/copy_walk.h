// The one walk over a document's records that every copy renders with
// (plain_text.cpp, copy_text.cpp). A Sink takes the units of the text and
// the ends of lines:
//   bool Stopped() const;             stop early (the output is full)
//   void Put(char16_t c);
//   void Repeat(char16_t c, uint32_t n);
//   void EndLine(uint8_t attribute, bool lineEnd);  the record's line is
//        over; lineEnd: its line end (and the gap's) belongs to the copy
#pragma once

#include <cstdint>

#include "clipboard/copy_text.h"
#include "platform/result.h"
#include "store/display_text.h"
#include "store/document.h"

namespace tav::copy_walk {

inline bool IsHeading(uint8_t attribute) {
    return attribute == kAttrTitle || attribute == kAttrHebrewTitle || attribute == kAttrSubtitle ||
           attribute == kAttrHebrewSubtitle;
}

// What of a record a range takes: stored bytes [lo, hi), and whether its
// reading start and end are inside the range.
struct Slice {
    uint32_t lo;
    uint32_t hi;
    bool readingStart;
    bool readingEnd;
};

// The slice of record number `index` in `range` (already normalized);
// false when the range takes nothing of it, not even its line end.
inline bool SliceOf(const DocumentRecord& record, uint16_t index, const DocumentRange& range,
                    Slice* slice) {
    const uint32_t length = record.textLength;
    const bool hebrew = IsHebrewRun(record.attribute);
    Slice s{0, length, true, true};
    if (!StoredBytesInRange(range, index, length, hebrew, &s.lo, &s.hi))
        return false;
    if (index == range.from.record) {
        const uint32_t at = range.from.offset < length ? range.from.offset : length;
        s.readingStart = hebrew ? at == length : at == 0;
    }
    if (index == range.to.record) {
        const uint32_t at = range.to.offset < length ? range.to.offset : length;
        s.readingEnd = hebrew ? at == 0 : at == length;
        // Ending where the record's reading starts takes nothing of it.
        if (hebrew ? at == length : at == 0)
            return false;
    }
    if (s.lo > s.hi)
        s.lo = s.hi;
    // Starting where the record's reading ends takes nothing of it either.
    if (index == range.from.record && index != range.to.record && s.lo == s.hi && length > 0)
        return false;
    *slice = s;
    return true;
}

// Walks `document` (all of it without `range`; with one, what it covers
// without the heading) into `sink`. kOk, or kNoMemory when a conversion
// found none.
template <class Sink>
int Walk(const uint8_t* document, const DocumentRange* range, ConversionMode hebrew, Sink& sink) {
    DocumentRecord record{};
    uint16_t index = 0;
    for (const uint8_t* at = document; !sink.Stopped() && ReadRecord(at, &record);
         at = record.next, ++index) {
        Slice slice{0, record.textLength, true, true};
        if (range != nullptr) {
            if (index < range->from.record || IsHeading(record.attribute))
                continue;
            if (index > range->to.record)
                break;
            if (!SliceOf(record, index, *range, &slice)) {
                if (index == range->to.record)
                    break;
                continue;
            }
        }
        if (IsRuleRecord(record.attribute)) {
            if (slice.readingStart && slice.readingEnd)
                sink.Repeat(u'-', static_cast<uint32_t>(RuleWidthHyphens(record.parameter)));
        } else {
            const bool isHebrew = IsHebrewRun(record.attribute);
            const uint32_t indent = Indent(record.parameter);
            if (!isHebrew && slice.readingStart)
                sink.Repeat(u' ', indent);
            // Text outside Hebrew runs stays as it is stored.
            const ConversionMode mode = isHebrew ? hebrew : ConversionMode{kBaseLatin, false};
            const char16_t* text =
                ToDisplayText(record.text + slice.lo, &gConversion, slice.hi - slice.lo, mode);
            if (text == nullptr)
                return kNoMemory;
            for (uint32_t i = 0; text[i] != 0 && !sink.Stopped(); ++i)
                sink.Put(text[i]);
            if (isHebrew && slice.readingStart && slice.readingEnd)
                sink.Repeat(u' ', indent);
        }
        sink.EndLine(record.attribute, slice.readingEnd);
    }
    return kOk;
}

}  // namespace tav::copy_walk
