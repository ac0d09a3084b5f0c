/*
 * Converts text between UTF-16 and UTF-8, going through code points each way. Utf16ToUtf8 joins
 * surrogate pairs into code points and hands each one to AppendUtf8, which writes 1 to 4 bytes.
 * Utf8ToUtf16 calls DecodeUtf8 repeatedly with one shared byte index and splits any code point
 * above U+FFFF into a surrogate pair. Unpaired surrogates and malformed bytes come out as U+FFFD
 * in either direction.
 */
#include "platform/utf.h"

#include <cstdint>

namespace tav {
namespace {

// The byte count depends on the range of cp. For example, U+05D0 is below 0x800, so it becomes
// 0xC0|(0x5D0>>6)=0xD7 followed by 0x80|(0x5D0&0x3F)=0x90. Callers pass values no larger than
// 0x10FFFF, so the four-byte branch covers everything above 0xFFFF.
void AppendUtf8(std::string* out, uint32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    if (text == nullptr)
        return out;
    // With npos the loop stops at the first 0 unit; with a given length, 0 units inside that
    // length are converted like any other unit.
    for (size_t i = 0; length == std::string::npos ? text[i] != 0 : i < length; ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The next unit is read only if it lies inside the length, or, with npos, only if the
            // current unit is not the terminator. Either way the read never goes past the end, and
            // a high surrogate in the last position becomes U+FFFD.
            bool more = length == std::string::npos ? text[i + 1] != 0 : i + 1 < length;
            uint32_t low = more ? text[i + 1] : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For example, D83D DE00 gives 0x10000 + (0x3D<<10) + 0x200 = 0x1F600. The ++i
                // then uses up the low unit.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            } else {
                // Only the high unit is replaced here; the unit after it is converted on its own
                // in the next iteration.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // A low surrogate with no high surrogate before it.
            cp = 0xFFFD;
        }
        AppendUtf8(&out, cp);
    }
    return out;
}

bool DecodeUtf8(const std::string& text, size_t* at, char32_t* codePoint) {
    const size_t n = text.size();
    size_t i = *at;
    // Nothing starts at the end: reading there would decode the string's
    // terminating 0 as text and move *at past it, so that the next call would
    // read beyond the string.
    if (i >= n)
        return false;
    const auto b0 = static_cast<uint8_t>(text[i++]);
    char32_t cp = 0;
    size_t extra = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        *at = i;
        *codePoint = b0;
        return true;
    }
    // min is the smallest value this sequence length may carry, which rejects overlong forms. For
    // example, C0 80 decodes to 0, which is below 0x80, so it is refused.
    if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        extra = 1;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        extra = 2;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        extra = 3;
        min = 0x10000;
    } else {
        *at = i;
        // Stray continuation bytes (0x80..0xBF) and the bytes 0xF8..0xFF fail here after using up
        // just the lead byte.
        return false;
    }
    for (size_t k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed.
        if (i >= n || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
            *at = i;
            return false;
        }
        cp = (cp << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
        ++i;
    }
    *at = i;
    // By this point *at is already past every byte read, even if the value is then refused. For
    // example, ED A0 80 decodes to 0xD800, is refused, and uses up all 3 bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return false;
    }
    *codePoint = cp;
    return true;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        // Whenever i is below the size, DecodeUtf8 advances it by at least one byte, even on
        // failure, so the loop always makes progress.
        char32_t cp = 0xFFFD;
        if (!DecodeUtf8(text, &i, &cp)) {
            cp = 0xFFFD;
        }
        // For example, 0x1F600 - 0x10000 = 0xF600, which gives 0xD800+0x3D = D83D and 0xDC00+0x200
        // = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace tav
