#include "search/search_lessons.h"

#include "platform/alloc.h"
#include "search/matcher.h"
#include "store/document.h"
#include "store/lesson_store.h"
#include "view/layout.h"

namespace tav {

namespace {

// Beyond every document: a search from here finds nothing.
constexpr uint16_t kPastEveryDocument = 0xFFFF;

}  // namespace

uint16_t SearchStartOffset(const TextView* view) {
    if (view == nullptr || view->document == nullptr || view->lines == nullptr)
        return kPastEveryDocument;
    // The top line, found as painting finds it.
    uint32_t rows = 0;
    const LineEntry* line = view->lines;
    while (line->attribute != 0 && rows < view->topRow) {
        rows += HasGap(line->attribute) ? 2 : 1;
        ++line;
    }
    if (line->attribute == 0)
        return kPastEveryDocument;  // nothing shown at or after the top row
    const uint32_t c = line->start;
    const uint32_t d = line->length;
    if ((view->highlightEnd < c || view->highlightEnd > c + d) && view->topRow < view->lastTopRow)
        return static_cast<uint16_t>(c + d - 1);
    if (view->highlightStart == c) {
        // The terminating entry after the last line is all zero.
        const LineEntry& next = line[1];
        return static_cast<uint16_t>(next.start + next.length);
    }
    return NextSearchStart(view->document, view->highlightStart);
}

int32_t FindNextMatch(const uint8_t* shown, uint16_t shownLesson, uint16_t start, uint8_t* pattern,
                      SearchFind* find) {
    int32_t status = kOk;
    uint16_t length = 0;
    const auto found = [&](uint16_t lesson, uint8_t* document, uint16_t offset) {
        *find = SearchFind{lesson, document, offset, length};
        return kFindFound;
    };

    if (shown != nullptr) {
        const uint16_t offset = SearchInDocument(shown, start, pattern, &length, &status);
        if (status != kOk)
            return kNoMemory;
        if (offset != 0)
            return found(shownLesson, nullptr, offset);
    }

    int32_t lesson = shownLesson;
    for (int32_t k = 0; k < kLastLesson; ++k) {
        lesson = IsLessonNumber(lesson) && lesson < kLastLesson ? lesson + 1 : kFirstLesson;
        if (lesson == shownLesson)
            break;
        const int64_t failures = AllocFailures();
        Owned<uint8_t> document(LoadLesson(lesson, nullptr));
        // A lesson that could not be had for lack of memory is not passed
        // over: "Not Found!" would be a wrong answer.
        if (document == nullptr && AllocFailures() != failures)
            return kNoMemory;
        // A lesson the view could not show is passed over like one that
        // cannot be loaded.
        if (document == nullptr || !CanLayOutDocument(document.get()))
            continue;
        const uint16_t offset = SearchInDocument(document.get(), 0, pattern, &length, &status);
        if (status != kOk)
            return kNoMemory;
        if (offset != 0)
            return found(static_cast<uint16_t>(lesson), document.release(), offset);
    }

    if (shown != nullptr) {
        const uint16_t offset = SearchInDocument(shown, 0, pattern, &length, &status);
        if (status != kOk)
            return kNoMemory;
        if (offset != 0)
            return found(shownLesson, nullptr, offset);
    }
    return kFindNone;
}

}  // namespace tav
