/*
 * Reads the lesson document format in place: ReadRecord splits one record off a byte run, and the
 * record functions walk records with it from the document start, so finding record k takes k
 * steps. CheckDocument instead walks a bounded byte count to report the first structural problem,
 * and DocumentCheckText words that result. Hebrew runs count as read from their last stored byte
 * back, so ReadingStart, ReadingEnd, ReadsBefore and StoredBytesInRange swap the roles of low and
 * high offsets for them.
 */
#include "store/document.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tav {

int32_t RuleWidthPixels(uint8_t parameter, int32_t viewWidth) {
    // Parameters up to 160 are pixels; above, 185 in a 400-pixel view gives (25*2*400)/100 = 200,
    // and 255 gives 190 percent, cut to 400.
    if (parameter <= 160)
        return parameter;
    const int32_t width = ((parameter - 160) * 2 * viewWidth) / 100;
    return width > viewWidth ? viewWidth : width;
}

int32_t RuleWidthHyphens(uint8_t parameter) {
    // Above 160 the percentage itself becomes the hyphen count, so 185 gives 50 hyphens.
    return parameter <= 160 ? parameter : (parameter - 160) * 2;
}

int32_t StyleFontHeight(uint8_t styleCode, int32_t fontHeight) {
    // Large is tested first, so a code with both 0x04 and 0x02 takes the large height; 16 gives 20
    // large or 12 small.
    if ((styleCode & kAttrLarge) != 0)
        return fontHeight == 0 ? 20 : fontHeight * 5 / 4;
    if ((styleCode & kAttrSmall) != 0)
        return fontHeight == 0 ? 14 : fontHeight * 6 / 8;
    return fontHeight;
}

bool ReadRecord(const uint8_t* at, DocumentRecord* out) {
    // The pointer must be at a record start; a 0 there is the end marker.
    if (at[0] == 0)
        return false;
    const uint8_t* text = at + 2;
    // strlen scans many bytes at a time; every search and layout walks the
    // records this way.
    const auto length = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(text)));
    *out = DocumentRecord{at, at[0], at[1], text, length, text + length + 1};
    return true;
}

namespace {

void FillHeader(const DocumentRecord& record, HeaderField* field) {
    field->attribute = record.attribute;
    field->text = record.text;
    field->textLength = record.textLength;
}

}  // namespace

void ReadDocumentHeader(const uint8_t* document, HeaderField* title, HeaderField* subtitle) {
    // Both outputs are cleared first, so an absent title or subtitle reads as all zero.
    if (title != nullptr)
        *title = HeaderField{};
    if (subtitle != nullptr)
        *subtitle = HeaderField{};
    DocumentRecord record{};
    if (!ReadRecord(document, &record))
        return;
    if (record.attribute == kAttrTitle || record.attribute == kAttrHebrewTitle) {
        if (title != nullptr)
            FillHeader(record, title);
        // After a title the subtitle can only be the second record; without one, the first record
        // is tested as the subtitle.
        if (!ReadRecord(record.next, &record))
            return;
    }
    if ((record.attribute == kAttrSubtitle || record.attribute == kAttrHebrewSubtitle) &&
        subtitle != nullptr) {
        FillHeader(record, subtitle);
    }
}

DocumentCheck CheckDocument(const uint8_t* document, uint32_t size) {
    if (size == 0 || document[0] == 0)
        return DocumentCheck{kDocumentStartsAtItsEnd, 0, 0};
    uint32_t at = 0;
    bool first = true;
    // Each pass handles one record at offset at; leaving the loop with at below size means
    // document[at] is the end marker.
    while (at < size && document[at] != 0) {
        // The text's terminating 0, or `size` when none comes before it.
        uint32_t end = at + 2;
        // memchr searches only within size, so a text without its own 0 gives end == size instead
        // of reading past the bytes checked.
        if (end < size) {
            const void* zero = std::memchr(document + end, 0, size - end);
            end = zero != nullptr
                      ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - document)
                      : size;
        }
        // This test follows the end search, which does no harm since end stays at+2 when at+2 is
        // not below size.
        if (at + 2 > size)
            return DocumentCheck{kDocumentRecordRunsPast, at, 0};
        // end == at + 2 means empty text; a rule record may be empty, and only the first record is
        // held to this.
        if (first && !IsRuleRecord(document[at]) && end == at + 2)
            return DocumentCheck{kDocumentFirstRecordEmpty, at, 0};
        // No 0 within size means the text is ended only by the loader's 0 at index size.
        if (end >= size)
            return DocumentCheck{kDocumentLastTextUnended, at, 0};
        first = false;
        at = end + 1;
    }
    // Trailing bytes count from at+1: a marker at 7 in 10 bytes leaves 2. When the last text ends
    // at size-1, at equals size and the loader's 0 is the marker.
    if (at + 1 < size)
        return DocumentCheck{kDocumentTrailingBytes, at, size - at - 1};
    return DocumentCheck{kDocumentSound, 0, 0};
}

size_t DocumentCheckText(const DocumentCheck& check, char* out, size_t capacity) {
    if (capacity == 0)
        return 0;
    int n = 0;
    switch (check.problem) {
        case kDocumentStartsAtItsEnd:
            n = std::snprintf(out, capacity, "the document starts with its end marker");
            break;
        case kDocumentRecordRunsPast:
            n = std::snprintf(out, capacity,
                              "the record at offset %u runs past the end of the document",
                              check.offset);
            break;
        case kDocumentFirstRecordEmpty:
            n = std::snprintf(out, capacity,
                              "the first record has no text, so the reader refuses the lesson");
            break;
        case kDocumentLastTextUnended:
            n = std::snprintf(out, capacity,
                              "the record at offset %u runs past the end of the document",
                              check.offset);
            break;
        case kDocumentDataPastSize:
            n = std::snprintf(out, capacity,
                              "%u bytes of compressed data are left over after the %u bytes the "
                              "header declares",
                              check.count, check.offset);
            break;
        case kDocumentTrailingBytes:
            n = std::snprintf(out, capacity, "%u bytes follow the end marker at offset %u",
                              check.count, check.offset);
            break;
        default:
            n = std::snprintf(out, capacity, "the document is sound");
            break;
    }
    // snprintf returns the full length it wanted; capping at capacity-1 gives what was actually
    // written, and an error gives 0.
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), capacity - 1);
}

bool FindRecord(const uint8_t* document, uint16_t index, DocumentRecord* record) {
    uint16_t n = 0;
    // record is overwritten each step, so on success it holds record index; past the end it keeps
    // the last record read.
    for (const uint8_t* at = document; ReadRecord(at, record); at = record->next, ++n) {
        if (n == index)
            return true;
    }
    return false;
}

uint16_t RecordCount(const uint8_t* document) {
    DocumentRecord record{};
    uint16_t n = 0;
    for (const uint8_t* at = document; ReadRecord(at, &record); at = record.next)
        ++n;
    return n;
}

DocumentPosition ReadingStart(const uint8_t* document, uint16_t index) {
    DocumentRecord record{};
    if (!FindRecord(document, index, &record))
        return DocumentPosition{index, 0};
    const auto length = static_cast<uint16_t>(record.textLength);
    // A Hebrew run reads from its last stored byte, so its reading starts at offset length and
    // ends at 0; other text the other way round.
    return DocumentPosition{index, IsHebrewRun(record.attribute) ? length : uint16_t{0}};
}

DocumentPosition ReadingEnd(const uint8_t* document, uint16_t index) {
    DocumentRecord record{};
    if (!FindRecord(document, index, &record))
        return DocumentPosition{index, 0};
    const auto length = static_cast<uint16_t>(record.textLength);
    return DocumentPosition{index, IsHebrewRun(record.attribute) ? uint16_t{0} : length};
}

bool ReadsBefore(const uint8_t* document, DocumentPosition a, DocumentPosition b) {
    if (a.record != b.record)
        return a.record < b.record;
    DocumentRecord record{};
    const bool hebrew = FindRecord(document, a.record, &record) && IsHebrewRun(record.attribute);
    // Within a Hebrew run a higher offset reads first: offset 5 comes before 2.
    return hebrew ? a.offset > b.offset : a.offset < b.offset;
}

DocumentRange NormalizeRange(const uint8_t* document, DocumentRange range) {
    const uint16_t count = RecordCount(document);
    const auto clamp = [&](DocumentPosition p) {
        if (count == 0)
            return DocumentPosition{0, 0};
        // A position past the last record becomes the end of the last record; an empty document
        // maps every position to {0, 0}.
        if (p.record >= count)
            return ReadingEnd(document, static_cast<uint16_t>(count - 1));
        DocumentRecord record{};
        // p.record is below count here, so the lookup finds the record; the offset is then cut to
        // its text length.
        FindRecord(document, p.record, &record);
        if (p.offset > record.textLength)
            p.offset = static_cast<uint16_t>(record.textLength);
        return p;
    };
    range.from = clamp(range.from);
    range.to = clamp(range.to);
    // The ends are swapped only when to reads before from; equal ends stay as they are.
    if (ReadsBefore(document, range.to, range.from)) {
        const DocumentPosition first = range.to;
        range.to = range.from;
        range.from = first;
    }
    return range;
}

bool StoredBytesInRange(const DocumentRange& range, uint16_t index, uint32_t length, bool hebrew,
                        uint32_t* lo, uint32_t* hi) {
    if (index < range.from.record || index > range.to.record)
        return false;
    uint32_t a = 0;
    uint32_t b = length;
    const auto clamp = [length](uint16_t offset) { return offset < length ? offset : length; };
    // In a Hebrew run reading goes toward lower stored bytes, so the start record covers [0,
    // from.offset) and the end record [to.offset, length); other text the other way.
    if (index == range.from.record) {
        if (hebrew)
            b = clamp(range.from.offset);
        else
            a = clamp(range.from.offset);
    }
    if (index == range.to.record) {
        if (hebrew)
            a = clamp(range.to.offset) > a ? clamp(range.to.offset) : a;
        else
            b = clamp(range.to.offset) < b ? clamp(range.to.offset) : b;
    }
    *lo = a < b ? a : b;
    *hi = b;
    return true;
}

bool PositionOfOffset(const uint8_t* document, uint32_t offset, DocumentPosition* out) {
    DocumentRecord record{};
    uint16_t index = 0;
    for (const uint8_t* at = document; ReadRecord(at, &record); at = record.next, ++index) {
        const auto start = static_cast<uint32_t>(record.text - document);
        // Records are contiguous, so an offset below this text's start lies in this record's two
        // leading bytes, or before the first text.
        if (offset < start)
            return false;
        // The <= admits the text's terminating 0 as the end position, offset length.
        if (offset <= start + record.textLength) {
            *out = DocumentPosition{index, static_cast<uint16_t>(offset - start)};
            return true;
        }
    }
    return false;
}

}  // namespace tav
