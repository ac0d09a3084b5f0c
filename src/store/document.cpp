#include "store/document.h"

#include <algorithm>
#include <cstdio>

namespace tav {

int32_t RuleWidthPixels(uint8_t parameter, int32_t viewWidth) {
    if (parameter <= 160)
        return parameter;
    const int32_t width = ((parameter - 160) * 2 * viewWidth) / 100;
    return width > viewWidth ? viewWidth : width;
}

int32_t RuleWidthHyphens(uint8_t parameter) {
    return parameter <= 160 ? parameter : (parameter - 160) * 2;
}

int32_t StyleFontHeight(uint8_t styleCode, int32_t fontHeight) {
    if ((styleCode & kAttrLarge) != 0)
        return fontHeight == 0 ? 20 : fontHeight * 5 / 4;
    if ((styleCode & kAttrSmall) != 0)
        return fontHeight == 0 ? 14 : fontHeight * 6 / 8;
    return fontHeight;
}

bool ReadRecord(const uint8_t* at, DocumentRecord* out) {
    if (at[0] == 0)
        return false;
    const uint8_t* text = at + 2;
    uint32_t length = 0;
    while (text[length] != 0)
        ++length;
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
    while (at < size && document[at] != 0) {
        uint32_t end = at + 2;
        while (end < size && document[end] != 0)
            ++end;
        if (at + 2 > size)
            return DocumentCheck{kDocumentRecordRunsPast, at, 0};
        if (first && !IsRuleRecord(document[at]) && end == at + 2)
            return DocumentCheck{kDocumentFirstRecordEmpty, at, 0};
        if (end >= size)
            return DocumentCheck{kDocumentLastTextUnended, at, 0};
        first = false;
        at = end + 1;
    }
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
        case kDocumentTrailingBytes:
            n = std::snprintf(out, capacity, "%u bytes follow the end marker at offset %u",
                              check.count, check.offset);
            break;
        default:
            n = std::snprintf(out, capacity, "the document is sound");
            break;
    }
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), capacity - 1);
}

}  // namespace tav
