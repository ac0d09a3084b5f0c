/*
 * Turns stored lesson bytes into UTF-16 for display, writing either into a reusable record buffer
 * that grows on demand or into a new block the caller frees. ModeFor picks the conversion for a
 * record's attribute, ToDisplayText maps letter bytes to code points by the letter base, and
 * MirrorReverse then flips the converted text with its brackets swapped. ReleaseConversionBuffer
 * frees a record's buffer and resets it, so the next conversion through it allocates afresh.
 */
#include "store/display_text.h"

#include "platform/alloc.h"
#include "store/document.h"

namespace tav {

ConversionBuffer gConversion{};

void ReleaseConversionBuffer(ConversionBuffer* record) {
    Free(record->buffer);
    *record = ConversionBuffer{};
}

namespace {

char16_t Mirror(char16_t c) {
    switch (c) {
        case u'(':
            return u')';
        case u')':
            return u'(';
        case u'[':
            return u']';
        case u']':
            return u'[';
        case u'{':
            return u'}';
        case u'}':
            return u'{';
        default:
            return c;
    }
}

}  // namespace

int MirrorReverse(char16_t* s, uint32_t n) {
    // The reversal goes through a temporary copy, so a failed allocation returns before s is
    // touched.
    Owned<char16_t> temp(AllocArray<char16_t>(n));
    if (temp == nullptr)
        return 1;
    for (uint32_t i = 0; i < n; ++i)
        temp.get()[n - 1 - i] = Mirror(s[i]);
    for (uint32_t i = 0; i < n; ++i)
        s[i] = temp.get()[i];
    return 0;
}

ConversionMode ModeFor(uint8_t attribute, int32_t asciiBase, bool reverse) {
    // Outside a Hebrew run the base is forced to 97, which ToDisplayText never reverses, whatever
    // `reverse` says.
    if (!IsHebrewRun(attribute))
        return ConversionMode{kBaseLatin, false};
    return ConversionMode{asciiBase, reverse};
}

char16_t* ToDisplayText(const uint8_t* text, ConversionBuffer* record, uint32_t n,
                        ConversionMode mode, uint32_t* converted) {
    const int32_t base = mode.letterBase;
    char16_t* out = nullptr;
    // The buffer holds capacity units plus the terminator, so a record of capacity 40 serves any n
    // up to 40 without reallocating.
    if (record != nullptr && record->buffer != nullptr && record->capacity >= n) {
        out = record->buffer;
    } else {
        // The old buffer is freed before the new one is stored; if allocation fails the record is
        // left with no buffer and capacity 0.
        out = AllocArray<char16_t>(size_t{n} + 1);
        if (record != nullptr) {
            Free(record->buffer);
            record->buffer = out;
            record->capacity = out != nullptr ? n : 0;
        }
        if (out == nullptr)
            return nullptr;
    }

    uint32_t i = 0;
    for (; i < n && text[i] != 0; ++i) {
        const uint8_t b = text[i];
        // Base 97 copies every byte unchanged; any other base moves only 0x61..0x7B, so 0x62 at
        // base 1488 becomes 1489, and turns 0x7E into '{'.
        if (base == kBaseLatin) {
            out[i] = b;
        } else if (b >= kFirstLetter && b <= kLastLetter) {
            out[i] = LetterToUnit(b, base);
        } else if (b == kBraceInHebrew) {
            out[i] = u'{';
        } else {
            out[i] = b;
        }
    }
    out[i] = 0;

    // Only the characters actually converted are reversed, so a count that
    // overshoots the text's 0 byte never pulls the terminator or unset units in.
    if (i > 0 && base != kBaseLatin && mode.reverse && MirrorReverse(out, i) != 0) {
        // Half a conversion would show or copy the text backwards.
        if (record == nullptr)
            Free(out);
        return nullptr;
    }
    if (converted != nullptr)
        *converted = i;
    return out;
}

}  // namespace tav
