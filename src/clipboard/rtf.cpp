#include "clipboard/rtf.h"

#include <cstring>

#include "platform/alloc.h"

namespace tav {

const PresentationForm kPresentationForms[28] = {
    {0xFB2A, {0x05E9, 0x05C1, 0}},      {0xFB2B, {0x05E9, 0x05C2, 0}},
    {0xFB2C, {0x05E9, 0x05BC, 0x05C1}}, {0xFB2D, {0x05E9, 0x05BC, 0x05C2}},
    {0xFB30, {0x05D0, 0x05BC, 0}},      {0xFB31, {0x05D1, 0x05BC, 0}},
    {0xFB32, {0x05D2, 0x05BC, 0}},      {0xFB33, {0x05D3, 0x05BC, 0}},
    {0xFB34, {0x05D4, 0x05BC, 0}},      {0xFB35, {0x05D5, 0x05BC, 0}},
    {0xFB36, {0x05D6, 0x05BC, 0}},      {0xFB38, {0x05D8, 0x05BC, 0}},
    {0xFB39, {0x05D9, 0x05BC, 0}},      {0xFB3A, {0x05DA, 0x05BC, 0}},
    {0xFB3B, {0x05DB, 0x05BC, 0}},      {0xFB3C, {0x05DC, 0x05BC, 0}},
    {0xFB3E, {0x05DE, 0x05BC, 0}},      {0xFB40, {0x05E0, 0x05BC, 0}},
    {0xFB41, {0x05E1, 0x05BC, 0}},      {0xFB43, {0x05E3, 0x05BC, 0}},
    {0xFB44, {0x05E4, 0x05BC, 0}},      {0xFB46, {0x05E6, 0x05BC, 0}},
    {0xFB47, {0x05E7, 0x05BC, 0}},      {0xFB48, {0x05E8, 0x05BC, 0}},
    {0xFB49, {0x05E9, 0x05BC, 0}},      {0xFB4A, {0x05EA, 0x05BC, 0}},
    {0xFB4B, {0x05D5, 0x05B9, 0}},      {0, {0, 0, 0}},
};

const PresentationForm* FindPresentationForm(char16_t c) {
    // Everything below the first key (the Hebrew letters among it) is
    // answered without a look at the table.
    if (c < kPresentationForms[0].key)
        return nullptr;
    for (const PresentationForm* form = kPresentationForms; form->key != 0; ++form) {
        if (form->key == c)
            return form;
    }
    return nullptr;
}

namespace {

bool IsLineEnd(char16_t c) {
    return c == u'\r' || c == u'\n';
}

bool IsSpace(char16_t c) {
    return c == u' ';
}

// The length of the run of units from text[*i] on that `belongs` accepts;
// *i (in/out) moves past it.
size_t TakeRun(const char16_t* text, size_t* i, bool (*belongs)(char16_t)) {
    const size_t start = *i;
    while (belongs(text[*i]))
        ++*i;
    return *i - start;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The characters that RTF reads as syntax.
bool NeedsBackslash(char16_t c) {
    return c == u'\\' || c == u'{' || c == u'}';
}

char* Put(char* out, const char* piece, size_t size) {
    std::memcpy(out, piece, size);
    return out + size;
}

// "\u" and the decimal value of `c`, unsigned.
char* PutEscape(char* out, char16_t c) {
    char digits[5];
    int n = 0;
    uint32_t value = c;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    *out++ = '\\';
    *out++ = 'u';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// Writes the body of `text` and its 0 at `out`, which has room for
// CountRtfBody(text) + 1 bytes; returns the position of the 0.
char* WriteBody(const char16_t* text, char* out) {
    // After "\uN" the reader takes a following digit as more of N and a
    // following space as the escape's delimiter: a digit is kept apart, and
    // a run of spaces gets one more space to be taken.
    bool afterEscape = false;
    size_t i = 0;
    while (text[i] != 0) {
        const char16_t c = text[i];
        if (IsSpace(c)) {
            const size_t k = TakeRun(text, &i, IsSpace);
            if (afterEscape)
                *out++ = ' ';
            std::memset(out, ' ', k);
            out += k;
            afterEscape = false;
        } else if (IsLineEnd(c)) {
            // A run of line ends in any mix (a paragraph gap among them) is
            // one paragraph break.
            TakeRun(text, &i, IsLineEnd);
            out = Put(out, kRtfLineBreak, kRtfLineBreakSize);
            afterEscape = false;
        } else if (c >= 0x21 && c <= 0x7E) {
            if (NeedsBackslash(c) || (afterEscape && IsDigit(c)))
                *out++ = NeedsBackslash(c) ? '\\' : ' ';
            *out++ = static_cast<char>(c);
            afterEscape = false;
            ++i;
        } else {
            if (const PresentationForm* form = FindPresentationForm(c)) {
                for (char16_t part : form->replacement) {
                    if (part != 0)
                        out = PutEscape(out, part);
                }
            } else {
                out = PutEscape(out, c);
            }
            afterEscape = true;
            ++i;
        }
    }
    out = Put(out, kRtfLineBreak, kRtfLineBreakSize);
    *out = 0;
    return out;
}

// Trailing white space as the merge drops it.
bool IsRtfSpace(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

}  // namespace

size_t CountRtfBody(const char16_t* text) {
    // 13: the final paragraph break (10 bytes) with room to spare.
    size_t count = 13;
    size_t i = 0;
    while (text[i] != 0) {
        const char16_t c = text[i];
        if (IsSpace(c)) {
            // The run and the space an escape before it takes.
            count += TakeRun(text, &i, IsSpace) + 1;
            continue;
        }
        if (IsLineEnd(c)) {
            TakeRun(text, &i, IsLineEnd);
            count += 12;  // a 10-byte paragraph break
            continue;
        }
        ++i;
        if (c >= 0x21 && c <= 0x7E) {
            // A backslash before "\", "{" or "}", a space before a digit
            // that follows an escape.
            count += NeedsBackslash(c) || IsDigit(c) ? 2 : 1;
        } else if (c < 1000) {
            count += 5;  // "\u" and up to three digits
        } else if (const PresentationForm* form = FindPresentationForm(c)) {
            for (char16_t part : form->replacement)
                count += part != 0 ? 6 : 0;  // every part is four digits
        } else {
            count += c < 10000 ? 6 : 7;
        }
    }
    return count;
}

char* MakeRtfBody(const char16_t* text, size_t* length) {
    auto* body = AllocArray<char>(CountRtfBody(text) + 1);
    if (body == nullptr)
        return nullptr;
    const char* end = WriteBody(text, body);
    if (length != nullptr)
        *length = static_cast<size_t>(end - body);
    return body;
}

char* MakeRtfDocument(const char* old, size_t oldSize, const char16_t* text, size_t* length) {
    size_t kept = 0;
    if (old != nullptr && oldSize > 0) {
        kept = oldSize;
        while (kept > 0 && IsRtfSpace(old[kept - 1]))
            --kept;
        if (kept > 0 && old[kept - 1] == '}')
            --kept;
    }
    // Old bytes of nothing but white space leave no document to merge onto:
    // the new one starts with its own header.
    const bool merge = kept > 0;
    const size_t prefix = merge ? kept + kRtfSeparatorSize : kRtfHeaderSize;
    const size_t body = CountRtfBody(text);
    if (prefix > SIZE_MAX / 4 || body > SIZE_MAX / 4)
        return nullptr;  // no block that large could be had
    auto* document = AllocArray<char>(prefix + body + kRtfClosingSize + 1);
    if (document == nullptr)
        return nullptr;
    char* out = document;
    if (merge) {
        out = Put(out, old, kept);
        out = Put(out, kRtfSeparator, kRtfSeparatorSize);
    } else {
        out = Put(out, kRtfHeader, kRtfHeaderSize);
    }
    out = WriteBody(text, out);
    out = Put(out, kRtfClosing, kRtfClosingSize);
    *out = 0;
    if (length != nullptr)
        *length = static_cast<size_t>(out - document);
    return document;
}

}  // namespace tav
