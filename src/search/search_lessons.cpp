#include "search/search_lessons.h"

#include "platform/alloc.h"
#include "search/matcher.h"
#include "store/document.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/paint.h"

namespace tav {

namespace {

// Loads lesson `lesson` for a search: kOk with the document (owned by the
// caller), kOk with nullptr for a lesson to pass over, or kNoMemory.
int32_t LoadForSearch(int32_t lesson, uint8_t** document) {
    const int64_t failures = AllocFailures();
    Owned<uint8_t> loaded(LoadLesson(lesson, nullptr));
    *document = nullptr;
    if (loaded == nullptr)
        return AllocFailures() != failures ? kNoMemory : kOk;
    if (CanLayOutDocument(loaded.get()))
        *document = loaded.release();
    return kOk;
}

}  // namespace

SearchPoint SearchStartPoint(const TextView* view, bool atHighlight) {
    if (view == nullptr || view->document == nullptr || view->lines == nullptr)
        return kPastTheDocument;
    // The top line, found as painting finds it.
    uint32_t rows = 0;
    const LineEntry* line = view->lines;
    while (line->attribute != 0 && rows < view->topRow) {
        rows += HasGap(line->attribute) ? 2 : 1;
        ++line;
    }
    if (line->attribute == 0)
        return kPastTheDocument;  // nothing shown at or after the top row
    // The line's stored bytes, a hanging label included.
    const uint32_t c = line->start;
    const uint32_t d = LineStoredEnd(view->document, *line) - c;
    if ((view->highlightEnd < c || view->highlightEnd > c + d) && view->topRow < view->lastTopRow)
        return FromLine(c, d);
    if (view->highlightEnd == 0)
        return kPastTheDocument;
    return atHighlight ? AtMatch(view->highlightStart, view->highlightEnd)
                       : AfterMatch(view->highlightStart, view->highlightEnd);
}

int32_t FindNextMatch(const uint8_t* shown, uint16_t shownLesson, SearchPoint start,
                      uint8_t* pattern, PatternScript script, SearchFind* find) {
    MatchList list{};
    // The first match of `document` from `point`: kFindFound, kFindNone or
    // kNoMemory.
    const auto search = [&](const uint8_t* document, SearchPoint point) {
        if (ListDocumentMatches(document, pattern, script, &list) != kOk)
            return kNoMemory;
        const int32_t i = FirstMatchFrom(document, list.items, list.count, point);
        if (i < 0)
            return kFindNone;
        const Match& m = list.items[i];
        *find = SearchFind{0, nullptr, static_cast<uint16_t>(m.first + m.length - 1), m.length};
        return kFindFound;
    };
    const auto finish = [&](int32_t result) {
        ReleaseMatchList(&list);
        return result;
    };

    if (shown != nullptr) {
        const int32_t result = search(shown, start);
        if (result != kFindNone) {
            find->lesson = shownLesson;
            return finish(result);
        }
    }

    int32_t lesson = shownLesson;
    for (int32_t k = 0; k < kLastLesson; ++k) {
        lesson = IsLessonNumber(lesson) && lesson < kLastLesson ? lesson + 1 : kFirstLesson;
        if (lesson == shownLesson)
            break;
        // A lesson that could not be had for lack of memory is not passed
        // over: "Not Found!" would be a wrong answer.
        uint8_t* loaded = nullptr;
        if (LoadForSearch(lesson, &loaded) != kOk)
            return finish(kNoMemory);
        Owned<uint8_t> document(loaded);
        if (document == nullptr)
            continue;
        const int32_t result = search(document.get(), kDocumentStart);
        if (result == kFindFound) {
            find->lesson = static_cast<uint16_t>(lesson);
            find->document = document.release();
        }
        if (result != kFindNone)
            return finish(result);
    }

    if (shown != nullptr) {
        const int32_t result = search(shown, kDocumentStart);
        if (result == kFindFound)
            find->lesson = shownLesson;
        return finish(result);
    }
    return finish(kFindNone);
}

int32_t ListAlmanacMatches(uint8_t* pattern, PatternScript script, MatchList* out) {
    out->count = 0;
    for (int32_t lesson = kFirstLesson; lesson <= kLastLesson; ++lesson) {
        uint8_t* loaded = nullptr;
        if (LoadForSearch(lesson, &loaded) != kOk)
            return kNoMemory;
        Owned<uint8_t> document(loaded);
        if (document != nullptr &&
            AppendDocumentMatches(document.get(), static_cast<uint16_t>(lesson), pattern, script,
                                  out) != kOk)
            return kNoMemory;
    }
    return kOk;
}

int32_t FindPreviousMatch(const uint8_t* shown, uint16_t shownLesson, SearchPoint at,
                          uint8_t* pattern, PatternScript script, SearchFind* find) {
    MatchList list{};
    const auto finish = [&](int32_t result) {
        ReleaseMatchList(&list);
        return result;
    };
    const auto found = [&](const Match& m, uint16_t lesson, uint8_t* document) {
        *find =
            SearchFind{lesson, document, static_cast<uint16_t>(m.first + m.length - 1), m.length};
        return finish(kFindFound);
    };

    if (shown != nullptr) {
        if (ListDocumentMatches(shown, pattern, script, &list) != kOk)
            return finish(kNoMemory);
        const int32_t next = FirstMatchFrom(shown, list.items, list.count, at);
        const int32_t before = next < 0 ? static_cast<int32_t>(list.count) - 1 : next - 1;
        if (before >= 0)
            return found(list.items[before], shownLesson, nullptr);
    }

    int32_t lesson = shownLesson;
    for (int32_t k = 0; k < kLastLesson; ++k) {
        lesson = IsLessonNumber(lesson) && lesson > kFirstLesson ? lesson - 1 : kLastLesson;
        if (lesson == shownLesson)
            break;
        uint8_t* loaded = nullptr;
        if (LoadForSearch(lesson, &loaded) != kOk)
            return finish(kNoMemory);
        Owned<uint8_t> document(loaded);
        if (document == nullptr)
            continue;
        if (ListDocumentMatches(document.get(), pattern, script, &list) != kOk)
            return finish(kNoMemory);
        if (list.count != 0)
            return found(list.items[list.count - 1], static_cast<uint16_t>(lesson),
                         document.release());
    }

    // Round again to the lesson shown: its last match.
    if (shown != nullptr) {
        if (ListDocumentMatches(shown, pattern, script, &list) != kOk)
            return finish(kNoMemory);
        if (list.count != 0)
            return found(list.items[list.count - 1], shownLesson, nullptr);
    }
    return finish(kFindNone);
}

}  // namespace tav
