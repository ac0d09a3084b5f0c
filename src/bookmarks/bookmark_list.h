// The bookmark list: the lessons the user bookmarked, kept in memory while
// the reader runs (the program's one list is AppState's) and in the
// registry value "Bookmarks" between runs.
//
// The stored value is the list's lesson numbers, 16 bits each, little-endian,
// in the order they were added, and a 0 after them: lessons 12 and 140 are
// the six bytes 0C 00 8C 00 00 00. No list is stored as two 0 bytes.
#pragma once

#include <cstdint>

#include "platform/constants.h"
#include "platform/result.h"
#include "platform/shell.h"

namespace tav {

// The bookmarked lessons in the order they were added, each followed by the
// next and the last by a 0 element.
struct BookmarkList {
    uint16_t* list;  // owned; nullptr before LoadBookmarks and after FreeBookmarks
    uint16_t count;  // lesson numbers before the 0 element
};

// Reads "Bookmarks" into *bookmarks (any list held before is released).
// An absent value leaves no list. The value is read only within its stored
// bytes: its lesson numbers up to the first 0 element, or to its last whole
// element when it has no 0, become the list. Returns kOk, or kNoMemory (no
// list is then held).
int32_t LoadBookmarks(BookmarkList* bookmarks);

// Writes the list as "Bookmarks"; without a list, two 0 bytes. Returns
// whether the value was stored.
bool SaveBookmarks(const BookmarkList& bookmarks);

// Releases the list; *bookmarks becomes empty, with no list.
void FreeBookmarks(BookmarkList* bookmarks);

// Whether `lesson` is in the list.
bool IsBookmarked(const BookmarkList& bookmarks, uint16_t lesson);

// Adds `lesson` at the end of the list unless it is there already, or is
// 0 (no lesson yet). When memory runs out the lesson is simply not added.
void AddBookmark(BookmarkList* bookmarks, uint16_t lesson);

// Removes every occurrence of `lesson`; the others keep their order.
void RemoveBookmark(BookmarkList* bookmarks, uint16_t lesson);

// The question before a bookmark is removed: its caption, the question,
// its answers named by what they do, and the text a box with the standard
// Yes, No and Cancel shows instead.
extern const char16_t kRemoveBookmarkText[];
extern const char16_t kRemoveBookmarkCaption[];
extern const char16_t kRemoveBookmarkQuestion[];
extern const AnswerNames kRemoveBookmarkAnswers;

// The Bookmark command on `lesson`: adds it when `bookmarked` is false;
// otherwise removes it after asking over `owner` ("Remove Bookmark?"):
// Remove (Yes) removes, Keep (No, and Escape) keeps, Remove and don't ask
// again (Cancel) removes and sets *skipRemovePrompt, which stops the
// question for as long as it stays set (the rest of the run).
void ToggleBookmark(WindowHandle owner, bool bookmarked, BookmarkList* bookmarks, uint16_t lesson,
                    bool* skipRemovePrompt);

}  // namespace tav
