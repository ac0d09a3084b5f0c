#include "clipboard/copy_text.h"

#include "clipboard/copy_walk.h"
#include "platform/alloc.h"
#include "store/document.h"

namespace tav {

namespace {

// Counts what a walk would write.
struct Counter {
    size_t units = 0;
    size_t lines = 0;
    bool pending = false;  // units written since the last line end
    size_t lineEndUnits;

    bool Stopped() const { return false; }
    void Put(char16_t) {
        ++units;
        pending = true;
    }
    void Repeat(char16_t, uint32_t n) {
        units += n;
        pending = pending || n > 0;
    }
    void EndLine(uint8_t attribute, bool lineEnd) {
        if (!lineEnd) {
            lines += pending ? 1 : 0;
            return;
        }
        const size_t ends = HasGap(attribute) ? 2 : 1;
        units += ends * lineEndUnits;
        lines += ends;
        pending = false;
    }
};

// Writes what the Counter counted.
struct Writer {
    char16_t* text;
    uint8_t* attributes;
    LineEnds lineEnds;
    size_t used = 0;
    size_t lines = 0;
    bool pending = false;

    bool Stopped() const { return false; }
    void Put(char16_t c) {
        text[used++] = c;
        pending = true;
    }
    void Repeat(char16_t c, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            Put(c);
    }
    void Break() {
        if (lineEnds == LineEnds::kCrLf)
            text[used++] = u'\r';
        text[used++] = u'\n';
    }
    void EndLine(uint8_t attribute, bool lineEnd) {
        if (!lineEnd) {
            if (pending)
                attributes[lines++] = attribute;
            return;
        }
        Break();
        attributes[lines++] = attribute;
        if (HasGap(attribute)) {
            Break();
            attributes[lines++] = attribute;
        }
        pending = false;
    }
};

int Render(const uint8_t* document, const DocumentRange* range, ConversionMode hebrew,
           LineEnds lineEnds, const char16_t* after, CopyText* out) {
    *out = CopyText{};
    Counter counter;
    counter.lineEndUnits = lineEnds == LineEnds::kCrLf ? 2 : 1;
    if (copy_walk::Walk(document, range, hebrew, counter) != kOk)
        return kNoMemory;
    // The text after the walk: a line end before it unless the walk ended
    // with one, and one after it.
    size_t afterUnits = 0;
    while (after != nullptr && after[afterUnits] != 0)
        ++afterUnits;
    if (afterUnits > 0) {
        counter.units += afterUnits + 2 * counter.lineEndUnits;
        counter.lines += 1;
    }
    Owned<char16_t> text(AllocArray<char16_t>(counter.units + 1));
    Owned<uint8_t> attributes(AllocArray<uint8_t>(counter.lines + 1));
    if (text == nullptr || attributes == nullptr)
        return kNoMemory;
    Writer writer{text.get(), attributes.get(), lineEnds};
    if (copy_walk::Walk(document, range, hebrew, writer) != kOk)
        return kNoMemory;
    if (afterUnits > 0) {
        if (writer.pending)
            writer.Break();  // the line's attribute was written by the walk
        for (size_t i = 0; i < afterUnits; ++i)
            writer.text[writer.used++] = after[i];
        writer.Break();
        // The reference is not lesson text: it reads left to right.
        writer.attributes[writer.lines++] = kAlignLeft;
    }
    writer.text[writer.used] = 0;
    out->text = text.release();
    out->lineAttributes = attributes.release();
    out->lineCount = writer.lines;
    return kOk;
}

// The value of a Hebrew letter (U+05D0..U+05EA, final forms as their
// letters); 0 for anything else.
int32_t LetterValue(char16_t c) {
    static constexpr int16_t kValues[27] = {1,  2,  3,  4,  5,  6,   7,   8,   9,
                                            10, 20, 20, 30, 40, 40,  50,  50,  60,
                                            70, 80, 80, 90, 90, 100, 200, 300, 400};
    // U+05DA final kaf, U+05DD final mem, U+05DF final nun, U+05E3 final pe,
    // U+05E5 final tsadi sit before their letters in the table's order.
    return c >= 0x05D0 && c <= 0x05EA ? kValues[c - 0x05D0] : 0;
}

// The verse number of a record: its hanging label as digits (text outside
// Hebrew runs) or as Hebrew letters in reading order; 0 when it has none.
int32_t VerseOf(const DocumentRecord& record) {
    if (IsRuleRecord(record.attribute) || HangingLevel(record.parameter) == 0)
        return 0;
    const bool hebrew = IsHebrewRun(record.attribute);
    // The label is the first word as read: a Hebrew run reads from its
    // last stored byte.
    int32_t value = 0;
    uint32_t letters = 0;
    for (uint32_t k = 0; k < record.textLength; ++k) {
        const uint8_t b = record.text[hebrew ? record.textLength - 1 - k : k];
        if (b == ' ')
            break;
        if (hebrew ? b < kFirstLetter || b > kLastLetter : b < '0' || b > '9')
            return 0;
        value =
            hebrew ? value + LetterValue(LetterToUnit(b, kBaseUnicode)) : value * 10 + (b - '0');
        if (++letters > 4)
            return 0;
    }
    return value;
}

// Writes the decimal of `value` (0..99999) at out[*n], within capacity.
void PutNumber(char16_t* out, size_t capacity, size_t* n, int32_t value) {
    char16_t digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 10);
    while (count > 0 && *n < capacity)
        out[(*n)++] = digits[--count];
}

}  // namespace

void ReleaseCopyText(CopyText* copy) {
    Free(copy->text);
    Free(copy->lineAttributes);
    *copy = CopyText{};
}

int MakeCopyTextOf(const uint8_t* document, const DocumentRange* range, ConversionMode hebrew,
                   LineEnds lineEnds, CopyText* out) {
    if (range == nullptr)
        return Render(document, nullptr, hebrew, lineEnds, nullptr, out);
    const DocumentRange normal = NormalizeRange(document, *range);
    return Render(document, &normal, hebrew, lineEnds, nullptr, out);
}

size_t MakeReference(const uint8_t* document, const DocumentRange& range, char16_t* out,
                     size_t capacity) {
    if (capacity == 0)
        return 0;
    out[0] = 0;
    HeaderField subtitle{};
    ReadDocumentHeader(document, nullptr, &subtitle);
    if (subtitle.text == nullptr || subtitle.textLength == 0)
        return 0;
    const DocumentRange normal = NormalizeRange(document, range);
    int32_t first = 0;
    int32_t last = 0;
    DocumentRecord record{};
    uint16_t index = 0;
    for (const uint8_t* at = document; ReadRecord(at, &record); at = record.next, ++index) {
        copy_walk::Slice slice{};
        if (index < normal.from.record || copy_walk::IsHeading(record.attribute))
            continue;
        if (index > normal.to.record)
            break;
        if (!copy_walk::SliceOf(record, index, normal, &slice))
            continue;
        const int32_t verse = VerseOf(record);
        if (verse == 0)
            continue;
        first = first == 0 || verse < first ? verse : first;
        last = verse > last ? verse : last;
    }
    const size_t room = capacity - 1;
    size_t n = 0;
    for (const char16_t c : {u'\u2014', u' '}) {
        if (n < room)
            out[n++] = c;
    }
    const bool hebrew = IsHebrewRun(subtitle.attribute);
    for (uint32_t i = 0; i < subtitle.textLength && n < room; ++i) {
        // A Hebrew subtitle reads from its last stored byte.
        const uint8_t b = subtitle.text[hebrew ? subtitle.textLength - 1 - i : i];
        out[n++] = hebrew && b >= kFirstLetter && b <= kLastLetter ? LetterToUnit(b, kBaseUnicode)
                                                                   : static_cast<char16_t>(b);
    }
    if (first != 0) {
        if (n < room)
            out[n++] = u':';
        PutNumber(out, room, &n, first);
        if (last != first) {
            if (n < room)
                out[n++] = u'\u2013';
            PutNumber(out, room, &n, last);
        }
    }
    out[n] = 0;
    return n;
}

bool FindVerses(const uint8_t* document, int32_t first, int32_t last, DocumentRange* range) {
    DocumentRecord record{};
    uint16_t index = 0;
    bool found = false;
    for (const uint8_t* at = document; ReadRecord(at, &record); at = record.next, ++index) {
        const int32_t verse = VerseOf(record);
        if (verse == 0)
            continue;
        if (found && (verse == first || verse < first || verse > last))
            break;  // the verses are over, or they start again in the other language
        if (!found && verse == first) {
            found = true;
            range->from = ReadingStart(document, index);
        }
        if (found)
            range->to = ReadingEnd(document, index);
    }
    return found;
}

int MakeSelectionCopy(const uint8_t* document, const DocumentRange& range, ConversionMode hebrew,
                      LineEnds lineEnds, CopyText* out) {
    char16_t reference[128];
    MakeReference(document, range, reference, sizeof reference / sizeof reference[0]);
    const DocumentRange normal = NormalizeRange(document, range);
    return Render(document, &normal, hebrew, lineEnds, reference, out);
}

}  // namespace tav
