#include "store/document.h"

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

}  // namespace tav
