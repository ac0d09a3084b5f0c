#include "bookmarks/bookmark_list.h"

#include <bit>

#include "platform/alloc.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "store/index_document.h"

namespace tav {

const char16_t kRemoveBookmarkText[] = u"Remove Bookmark?\n\nCancel - Don't ask again";
const char16_t kRemoveBookmarkCaption[] = u"Bookmark";
const char16_t kRemoveBookmarkQuestion[] = u"Remove Bookmark?";
// Escape keeps the bookmark: leaving a question unanswered changes nothing.
const AnswerNames kRemoveBookmarkAnswers = {u"Remove", u"Keep", u"Remove and don't ask again",
                                            kIdNo};

namespace {

const char16_t kBookmarksValue[] = u"Bookmarks";

// The count is 16 bits and one element more holds the 0.
constexpr uint32_t kMaxBookmarks = 0xFFFE;

}  // namespace

int32_t LoadBookmarks(BookmarkList* bookmarks) {
    FreeBookmarks(bookmarks);
    uint32_t size = 0;
    int32_t status = kOk;
    Owned<uint8_t> stored(ReadSettingBinary(kBookmarksValue, &size, &status));
    if (status == kNoMemory)
        return kNoMemory;
    if (stored == nullptr)
        return kOk;
    // Only whole elements count, and only those before the first 0: the
    // program writes nothing else, and nothing after a 0 is ever read.
    uint32_t count = 0;
    while (count < size / 2 && count < kMaxBookmarks &&
           ReadLittleEndian16(stored.get() + 2 * count) != 0)
        ++count;
    uint16_t* list = AllocArray<uint16_t>(size_t{count} + 1);
    if (list == nullptr)
        return kNoMemory;
    for (uint32_t i = 0; i < count; ++i)
        list[i] = ReadLittleEndian16(stored.get() + 2 * i);
    list[count] = 0;
    *bookmarks = BookmarkList{list, static_cast<uint16_t>(count)};
    return kOk;
}

bool SaveBookmarks(const BookmarkList& b) {
    if (b.list == nullptr) {
        const uint8_t none[2] = {0, 0};
        return WriteSettingBinary(kBookmarksValue, none, sizeof none);
    }
    // The list in memory is already the stored layout on little-endian machines.
    static_assert(std::endian::native == std::endian::little);
    return WriteSettingBinary(kBookmarksValue, b.list, (uint32_t{b.count} + 1) * 2);
}

void FreeBookmarks(BookmarkList* bookmarks) {
    Free(bookmarks->list);
    *bookmarks = BookmarkList{};
}

bool IsBookmarked(const BookmarkList& b, uint16_t lesson) {
    for (uint32_t i = 0; b.list != nullptr && i < b.count; ++i) {
        if (b.list[i] == lesson)
            return true;
    }
    return false;
}

void AddBookmark(BookmarkList* bookmarks, uint16_t lesson) {
    BookmarkList& b = *bookmarks;
    // A 0 would end the stored list early: the lessons after it would be lost.
    if (lesson == 0 || IsBookmarked(b, lesson) || b.count >= kMaxBookmarks)
        return;
    uint16_t* grown = AllocArray<uint16_t>(size_t{b.count} + 2);
    if (grown == nullptr)
        return;
    for (uint32_t i = 0; i < b.count; ++i)
        grown[i] = b.list[i];
    Free(b.list);
    grown[b.count] = lesson;
    grown[b.count + 1] = 0;
    b.list = grown;
    ++b.count;
}

void RemoveBookmark(BookmarkList* bookmarks, uint16_t lesson) {
    BookmarkList& b = *bookmarks;
    if (b.list == nullptr)
        return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < b.count; ++i) {
        if (b.list[i] != lesson)
            b.list[kept++] = b.list[i];
    }
    b.list[kept] = 0;
    b.count = static_cast<uint16_t>(kept);
}

void ToggleBookmark(WindowHandle owner, bool bookmarked, BookmarkList* bookmarks, uint16_t lesson,
                    bool* skipRemovePrompt) {
    if (!bookmarked) {
        AddBookmark(bookmarks, lesson);
        return;
    }
    if (!*skipRemovePrompt) {
        switch (AskNamed(owner, kRemoveBookmarkQuestion, kRemoveBookmarkText,
                         kRemoveBookmarkCaption, kRemoveBookmarkAnswers)) {
            case kIdYes:
                break;
            case kIdCancel:
                *skipRemovePrompt = true;
                break;
            default:
                return;  // No keeps the bookmark
        }
    }
    RemoveBookmark(bookmarks, lesson);
}

}  // namespace tav
