#include "search/search_lessons.h"

#include <cstring>
#include <utility>

#include "platform/alloc.h"
#include "search/matcher.h"
#include "store/document.h"
#include "store/lesson_store.h"
#include "view/layout.h"
#include "view/paint.h"

namespace tav {

namespace {

// The lessons searches have decoded, kept for the next search: decoding is
// nearly all of a search's cost, and the whole almanac decoded is about
// 0.4 MB. Owned here alone, released by ReleaseDecodedLessons.
struct DecodedLessons {
    uint8_t* documents[kLastLesson + 1];  // by lesson number; nullptr when not kept
    uint32_t sizes[kLastLesson + 1];      // each document's buffer size
    uint32_t bytes;                       // their sum
};
DecodedLessons gDecoded{};

// What the kept lessons may take; a lesson past it is searched and freed.
constexpr uint32_t kDecodedLimit = 2u << 20;

// The lesson after `lesson` going `step` (+1 or -1) round the almanac: past
// the last comes the first and before the first the last; from a number
// that is no lesson, the first going forward and the last going back.
int32_t LessonBeside(int32_t lesson, int32_t step) {
    if (step > 0)
        return IsLessonNumber(lesson) && lesson < kLastLesson ? lesson + 1 : kFirstLesson;
    return IsLessonNumber(lesson) && lesson > kFirstLesson ? lesson - 1 : kLastLesson;
}

// Lesson `lesson` for a search, into *document and the size of its buffer
// into *size: the kept copy, or a newly loaded one (then kept when there is
// room, else handed to *held, which owns it). kOk with nullptr for a lesson
// to pass over, or kNoMemory.
int32_t LoadForSearch(int32_t lesson, const uint8_t** document, uint32_t* size,
                      Owned<uint8_t>* held) {
    *document = nullptr;
    *size = 0;
    if (gDecoded.documents[lesson] != nullptr) {
        *document = gDecoded.documents[lesson];
        *size = gDecoded.sizes[lesson];
        return kOk;
    }
    const int64_t failures = AllocFailures();
    uint32_t loadedSize = 0;
    Owned<uint8_t> loaded(LoadLesson(lesson, nullptr, &loadedSize));
    if (loaded == nullptr)
        return AllocFailures() != failures ? kNoMemory : kOk;
    // A lesson that cannot be laid out is loaded again by the next search,
    // so that whatever its loading reports is reported again.
    if (!CanLayOutDocument(loaded.get()))
        return kOk;
    *document = loaded.get();
    *size = loadedSize;
    if (loadedSize <= kDecodedLimit - gDecoded.bytes) {
        gDecoded.documents[lesson] = loaded.release();
        gDecoded.sizes[lesson] = loadedSize;
        gDecoded.bytes += loadedSize;
    } else {
        *held = std::move(loaded);
    }
    return kOk;
}

// A block of the caller's own holding lesson `lesson` as `document` (from
// LoadForSearch) holds it, or nullptr when memory ran out.
uint8_t* OwnCopy(int32_t lesson, const uint8_t* document, Owned<uint8_t>* held) {
    if (*held != nullptr)
        return held->release();
    auto* copy = static_cast<uint8_t*>(Alloc(gDecoded.sizes[lesson]));
    if (copy != nullptr)
        std::memcpy(copy, document, gDecoded.sizes[lesson]);
    return copy;
}

}  // namespace

void ReleaseDecodedLessons() {
    for (uint8_t* document : gDecoded.documents)
        Free(document);
    gDecoded = DecodedLessons{};
}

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
    // The first match of `document` (of `size` bytes, 0 when unknown) from
    // `point`: kFindFound, kFindNone or kNoMemory.
    const auto search = [&](const uint8_t* document, uint32_t size, SearchPoint point) {
        if (ListDocumentMatches(document, pattern, script, &list, size) != kOk)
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
        // Memory is short: the kept lessons go first.
        if (result == kNoMemory)
            ReleaseDecodedLessons();
        return result;
    };

    if (shown != nullptr) {
        const int32_t result = search(shown, 0, start);
        if (result != kFindNone) {
            find->lesson = shownLesson;
            return finish(result);
        }
    }

    int32_t lesson = shownLesson;
    for (int32_t k = 0; k < kLastLesson; ++k) {
        lesson = LessonBeside(lesson, +1);
        if (lesson == shownLesson)
            break;
        // A lesson that could not be had for lack of memory is not passed
        // over: "Not Found!" would be a wrong answer.
        const uint8_t* document = nullptr;
        uint32_t size = 0;
        Owned<uint8_t> held;
        if (LoadForSearch(lesson, &document, &size, &held) != kOk)
            return finish(kNoMemory);
        if (document == nullptr)
            continue;
        const int32_t result = search(document, size, kDocumentStart);
        if (result == kFindFound) {
            find->lesson = static_cast<uint16_t>(lesson);
            find->document = OwnCopy(lesson, document, &held);
            if (find->document == nullptr)
                return finish(kNoMemory);
        }
        if (result != kFindNone)
            return finish(result);
    }

    if (shown != nullptr) {
        const int32_t result = search(shown, 0, kDocumentStart);
        if (result == kFindFound)
            find->lesson = shownLesson;
        return finish(result);
    }
    return finish(kFindNone);
}

int32_t ListAlmanacMatches(uint8_t* pattern, PatternScript script, MatchList* out) {
    out->count = 0;
    for (int32_t lesson = kFirstLesson; lesson <= kLastLesson; ++lesson) {
        const uint8_t* document = nullptr;
        uint32_t size = 0;
        Owned<uint8_t> held;
        if (LoadForSearch(lesson, &document, &size, &held) != kOk ||
            (document != nullptr && AppendDocumentMatches(document, static_cast<uint16_t>(lesson),
                                                          pattern, script, out, size) != kOk)) {
            ReleaseDecodedLessons();
            return kNoMemory;
        }
    }
    return kOk;
}

int32_t FindPreviousMatch(const uint8_t* shown, uint16_t shownLesson, SearchPoint at,
                          uint8_t* pattern, PatternScript script, SearchFind* find) {
    MatchList list{};
    const auto finish = [&](int32_t result) {
        ReleaseMatchList(&list);
        if (result == kNoMemory)
            ReleaseDecodedLessons();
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
        lesson = LessonBeside(lesson, -1);
        if (lesson == shownLesson)
            break;
        const uint8_t* document = nullptr;
        uint32_t size = 0;
        Owned<uint8_t> held;
        if (LoadForSearch(lesson, &document, &size, &held) != kOk)
            return finish(kNoMemory);
        if (document == nullptr)
            continue;
        if (ListDocumentMatches(document, pattern, script, &list, size) != kOk)
            return finish(kNoMemory);
        if (list.count != 0) {
            uint8_t* copy = OwnCopy(lesson, document, &held);
            if (copy == nullptr)
                return finish(kNoMemory);
            return found(list.items[list.count - 1], static_cast<uint16_t>(lesson), copy);
        }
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
