#include "app/reading_text.h"

#include "clipboard/copy_text.h"
#include "clipboard/copy_walk.h"
#include "platform/result.h"
#include "platform/utf.h"
#include "store/display_text.h"
#include "store/document.h"
#include "view/text_view.h"

namespace tav {

int32_t LessonPlainText(const uint8_t* document, std::string* text) {
    text->clear();
    // What --print writes: Copy's text with Unicode Hebrew letters in
    // reading order and "\n" line ends.
    CopyText copy{};
    const int made =
        MakeCopyTextOf(document, nullptr, ConversionMode{kBaseUnicode, true}, LineEnds::kLf, &copy);
    if (made != kOk)
        return made;
    *text = Utf16ToUtf8(copy.text);
    ReleaseCopyText(&copy);
    return kOk;
}

namespace {

// Counts the units the plain text has before record number `stop`.
struct CountingSink {
    uint32_t stop;
    uint32_t records = 0;
    int32_t units = 0;
    bool Stopped() const { return records >= stop; }
    void Put(char16_t) { ++units; }
    void Repeat(char16_t, uint32_t n) { units += static_cast<int32_t>(n); }
    void EndLine(uint8_t attribute, bool lineEnd) {
        if (lineEnd)
            units += HasGap(attribute) ? 2 : 1;
        ++records;
    }
};

}  // namespace

int32_t PlainTextOffset(const uint8_t* document, DocumentPosition at, int32_t* offset) {
    *offset = 0;
    CountingSink count{at.record};
    if (copy_walk::Walk(document, nullptr, ConversionMode{kBaseUnicode, true}, count) != kOk)
        return kNoMemory;
    // Within the record: each stored byte is one unit of the text, read from
    // the end in a Hebrew run; a Latin line's indent comes before its text.
    DocumentRecord record{};
    const uint8_t* walk = document;
    bool found = false;
    for (uint32_t index = 0; ReadRecord(walk, &record); walk = record.next, ++index) {
        if (index == at.record) {
            found = true;
            break;
        }
    }
    int32_t inside = 0;
    if (found && !IsRuleRecord(record.attribute)) {
        const uint32_t length = record.textLength;
        const uint32_t before = at.offset < length ? at.offset : length;
        if (IsHebrewRun(record.attribute))
            inside = static_cast<int32_t>(length - before);
        else if (before > 0)
            inside = static_cast<int32_t>(Indent(record.parameter) + before);
    }
    *offset = count.units + inside;
    return kOk;
}

bool SelectionTextRange(const TextView& view, int32_t* start, int32_t* end) {
    *start = *end = 0;
    if (view.document == nullptr || !view.hasSelection)
        return false;
    const DocumentRange range = NormalizeRange(view.document, view.selection);
    int32_t from = 0, to = 0;
    if (PlainTextOffset(view.document, range.from, &from) != kOk ||
        PlainTextOffset(view.document, range.to, &to) != kOk || to <= from)
        return false;
    *start = from;
    *end = to;
    return true;
}

int32_t ShownTextLines(const TextView& view, ShownTextLine* out, int32_t capacity) {
    if (view.document == nullptr || view.lines == nullptr)
        return 0;
    // Records and laid-out lines are walked together: both run in document
    // order, and every record has at least one line.
    DocumentRecord record{};
    const uint8_t* at = view.document;
    if (!ReadRecord(at, &record))
        return 0;
    uint32_t textLine = 0;
    uint32_t row = 0;
    int32_t y = view.top;
    int32_t count = 0;
    const int32_t bottom = view.top + view.height;
    for (const LineEntry* line = view.lines; line->attribute != 0 && y < bottom; ++line) {
        const uint8_t* start = view.document + line->start;
        DocumentRecord next{};
        while (start >= record.next && ReadRecord(record.next, &next)) {
            textLine += HasGap(record.attribute) ? 2 : 1;
            record = next;
        }
        const uint32_t rows = HasGap(line->attribute) ? 2 : 1;
        const int32_t height = line->height;
        if (row + rows <= view.topRow) {
            row += rows;
            continue;
        }
        if (row < view.topRow) {
            // The top row is this line's gap row: nothing of its text shows.
            y += height;
            row += rows;
            continue;
        }
        if (count < capacity)
            out[count] = ShownTextLine{textLine, y, height};
        ++count;
        y += height * static_cast<int32_t>(rows);
        row += rows;
    }
    return count;
}

}  // namespace tav
