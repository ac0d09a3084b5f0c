#include "app/reading_text.h"

#include "clipboard/copy_text.h"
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
