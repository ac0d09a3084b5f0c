#include "clipboard/rtf.h"

#include <cstring>

#include "platform/alloc.h"
#include "store/document.h"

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

// The longest paragraph opening.
constexpr size_t kParagraphStartMost = 31;

bool IsHebrewUnit(char16_t c) {
    return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F);
}

// Takes the run of line ends at text[*i]; returns how many lines it ends
// (a CR LF pair ends one).
size_t TakeLineEnds(const char16_t* text, size_t* i) {
    size_t lines = 0;
    while (IsLineEnd(text[*i])) {
        *i += text[*i] == u'\r' && text[*i + 1] == u'\n' ? 2 : 1;
        ++lines;
    }
    return lines;
}

uint8_t LineAttribute(const RtfText& text, size_t line, size_t at) {
    if (text.lineAttributes != nullptr && line < text.lineCount)
        return text.lineAttributes[line];
    return AttributeOfLine(text.text + at);
}

char* PutParagraphStart(char* out, uint8_t attribute) {
    const char* start = RtfParagraphStart(attribute);
    return Put(out, start, std::strlen(start));
}

// Writes the body of `text` and its 0 at `out`, which has room for
// CountRtfBody(text) + 1 bytes; returns the position of the 0.
char* WriteBody(const RtfText& body, char* out) {
    const char16_t* text = body.text;
    // After "\uN" the reader takes a following digit as more of N and a
    // following space as the escape's delimiter: a digit is kept apart, and
    // a run of spaces gets one more space to be taken.
    bool afterEscape = false;
    size_t i = 0;
    size_t line = 0;
    out = PutParagraphStart(out, LineAttribute(body, 0, 0));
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
            line += TakeLineEnds(text, &i);
            out = Put(out, kRtfLineBreak, kRtfLineBreakSize);
            if (text[i] != 0)
                out = PutParagraphStart(out, LineAttribute(body, line, i));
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

const char* RtfParagraphStart(uint8_t attribute) {
    // Every opening ends with the space that delimits its last control word.
    const bool hebrew = IsHebrewRun(attribute);
    switch (Alignment(attribute)) {
        case kAlignRight:
            return hebrew ? "\\pard\\rtlpar\\qr\\rtlch\\lang1037 "
                          : "\\pard\\ltrpar\\qr\\ltrch\\lang1033 ";
        case kAlignCentre:
            return hebrew ? "\\pard\\rtlpar\\qc\\rtlch\\lang1037 "
                          : "\\pard\\ltrpar\\qc\\ltrch\\lang1033 ";
        default:
            return hebrew ? "\\pard\\rtlpar\\ql\\rtlch\\lang1037 "
                          : "\\pard\\ltrpar\\ql\\ltrch\\lang1033 ";
    }
}

uint8_t AttributeOfLine(const char16_t* line) {
    for (size_t i = 0; line[i] != 0 && !IsLineEnd(line[i]); ++i) {
        if (IsHebrewUnit(line[i]))
            return kAttrHebrewRun | kAlignRight;
    }
    return kAlignLeft;
}

size_t WriteRtfHeader(const char16_t* face, char* out) {
    if (face == nullptr || face[0] == 0)
        face = kRtfDefaultFace;
    constexpr size_t kFaceUnitsMost = 64;
    const size_t startSize = sizeof kRtfHeaderStart - 1;
    const size_t endSize = sizeof kRtfHeaderEnd - 1;
    size_t n = startSize;
    char escape[8];
    for (size_t i = 0; face[i] != 0 && i < kFaceUnitsMost; ++i) {
        const char16_t c = face[i];
        // A face name is text of the font table: what RTF reads as syntax,
        // and the ";" that ends the entry, cannot be part of it.
        if (c < 0x20 || c == u';' || NeedsBackslash(c))
            continue;
        size_t size = 1;
        if (c > 0x7E)
            size = static_cast<size_t>(PutEscape(escape, c) - escape) + 1;  // and a space
        if (out != nullptr) {
            if (c > 0x7E) {
                std::memcpy(out + n, escape, size - 1);
                out[n + size - 1] = ' ';
            } else {
                out[n] = static_cast<char>(c);
            }
        }
        n += size;
    }
    if (out != nullptr) {
        std::memcpy(out, kRtfHeaderStart, startSize);
        std::memcpy(out + n, kRtfHeaderEnd, endSize);
    }
    return n + endSize;
}

size_t CountRtfBody(const char16_t* text) {
    // 13: the final paragraph break (10 bytes) with room to spare; and the
    // opening of the first paragraph.
    size_t count = 13 + kParagraphStartMost;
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
            count += 12 + kParagraphStartMost;  // a 10-byte paragraph break, an opening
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
    return MakeRtfBodyOf(RtfText{text, nullptr, 0}, length);
}

char* MakeRtfBodyOf(const RtfText& text, size_t* length) {
    auto* body = AllocArray<char>(CountRtfBody(text.text) + 1);
    if (body == nullptr)
        return nullptr;
    const char* end = WriteBody(text, body);
    if (length != nullptr)
        *length = static_cast<size_t>(end - body);
    return body;
}

char* MakeRtfDocument(const char* old, size_t oldSize, const char16_t* text, size_t* length) {
    return MakeRtfCopy(RtfRequest{old, oldSize, nullptr, RtfText{text, nullptr, 0}, nullptr},
                       length);
}

namespace {

// The bytes of `old` a merge keeps: all but its trailing white space and
// its last closing brace.
size_t KeptOf(const char* old, size_t oldSize) {
    size_t kept = old != nullptr ? oldSize : 0;
    while (kept > 0 && IsRtfSpace(old[kept - 1]))
        --kept;
    if (kept > 0 && old[kept - 1] == '}')
        --kept;
    return kept;
}

}  // namespace

bool RtfMergesOnto(const char* old, size_t oldSize) {
    return KeptOf(old, oldSize) > 0;
}

char* MakeRtfCopy(const RtfRequest& request, size_t* length) {
    const size_t kept = KeptOf(request.old, request.oldSize);
    // Old bytes of nothing but white space leave no document to merge onto:
    // the new one starts with its own header.
    const bool merge = kept > 0;
    const bool earlier = !merge && request.earlier != nullptr && request.earlier[0] != 0;
    const size_t prefix = merge ? kept + kRtfSeparatorSize : WriteRtfHeader(request.face, nullptr);
    const size_t first = earlier ? CountRtfBody(request.earlier) : 0;
    const size_t body = CountRtfBody(request.text.text);
    if (prefix > SIZE_MAX / 4 || body > SIZE_MAX / 4 || first > SIZE_MAX / 4)
        return nullptr;  // no block that large could be had
    auto* document = AllocArray<char>(prefix + first + body + kRtfClosingSize + 1);
    if (document == nullptr)
        return nullptr;
    char* out = document;
    if (merge) {
        out = Put(out, request.old, kept);
        out = Put(out, kRtfSeparator, kRtfSeparatorSize);
    } else {
        out += WriteRtfHeader(request.face, out);
    }
    // Text another program left on the clipboard leads the document as
    // paragraphs of its own, set by what they hold.
    if (earlier)
        out = WriteBody(RtfText{request.earlier, nullptr, 0}, out);
    out = WriteBody(request.text, out);
    out = Put(out, kRtfClosing, kRtfClosingSize);
    *out = 0;
    if (length != nullptr)
        *length = static_cast<size_t>(out - document);
    return document;
}

}  // namespace tav
