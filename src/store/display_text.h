// Converting stored letters to display code points.
//
// ToDisplayText is the one conversion from stored bytes to UTF-16 used for
// drawing, measuring, copying and edit boxes. Inside HebrewRuns the letters
// 0x61..0x7B are drawn at LetterBase + (byte - 0x61) and 0x7E shows as '{';
// with LetterBase 97 every byte stays what it is. Under the Reverse option
// (FlagReverse) letter-converted text is also reversed with brackets mirrored.
#pragma once

#include <cstdint>

namespace tav {

// Letter bases the program offers.
constexpr int32_t kBaseLatin = 97;
constexpr int32_t kBaseCodePage = 224;
constexpr int32_t kBaseUnicode = 1488;
constexpr bool IsLetterBase(int32_t base) {
    return base == kBaseLatin || base == kBaseCodePage || base == kBaseUnicode;
}

// How stored bytes become display code points: the letter base of the
// letters 0x61..0x7B (97 leaves every byte as it is: text outside HebrewRuns
// is always converted with it) and whether letter-converted text is reversed
// with its brackets mirrored (the Reverse option). Callers pass it with each
// conversion; nothing program-wide is read.
struct ConversionMode {
    int32_t letterBase;
    bool reverse;
};

// The mode of a record's text: a HebrewRun's letters at `asciiBase`, all
// other text unchanged (base 97, which never reverses).
ConversionMode ModeFor(uint8_t attribute, int32_t asciiBase, bool reverse);

// A reusable UTF-16 buffer for the frequent short conversions of the views.
struct ConversionBuffer {
    char16_t* buffer;   // owned by the record; nullptr before the first use
    uint32_t capacity;  // characters the buffer holds besides its terminating 0
};

// The program-wide conversion buffer.
extern ConversionBuffer gConversion;

// Frees the record's buffer and clears the record.
void ReleaseConversionBuffer(ConversionBuffer* record);

// Converts at most `n` bytes of `text` (stopping early at a 0 byte) in
// `mode` and appends a terminating 0; *converted (optional out) receives the
// number of characters written before that 0. With letter base 97 every byte
// stays what it is; with any other base B a letter byte b becomes
// B + (b - 0x61) and 0x7E becomes '{'. Under mode.reverse (and a base other
// than 97) the converted characters are then reversed with ()[]{} mirrored.
// With a record the result is the record's buffer: borrowed, valid until the
// next conversion through the record; the buffer grows only when n exceeds
// its capacity. Without a record the result is a new block that the caller
// releases with tav::Free. Returns nullptr when memory runs out, for the
// buffer or for the reversal (a record may then be left without a buffer):
// a conversion that could not be done whole is never handed out.
// `n` must not exceed the bytes before text's 0.
char16_t* ToDisplayText(const uint8_t* text, ConversionBuffer* record, uint32_t n,
                        ConversionMode mode, uint32_t* converted = nullptr);

// Reverses the first n characters of `s` in place, turning each of ()[]{}
// into its partner on the way. Returns 0, or 1 when its temporary buffer
// cannot be had (the string is then left as it was).
int MirrorReverse(char16_t* s, uint32_t n);

}  // namespace tav
