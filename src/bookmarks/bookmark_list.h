// The bookmark list: the lessons the user bookmarked, kept in AppState
// (gApp.bookmarks) while the reader runs and in the registry value
// "Bookmarks" between runs.
//
// The stored value is the list's lesson numbers, 16 bits each, little-endian,
// in the order they were added, and a 0 after them: lessons 12 and 140 are
// the six bytes 0C 00 8C 00 00 00. No list is stored as two 0 bytes.
#pragma once

#include <cstdint>

#include "platform/constants.h"

namespace tav {

// Reads "Bookmarks" into gApp.bookmarks (any list held before is released).
// An absent value leaves no list. The value is read only within its stored
// bytes: its lesson numbers up to the first 0 element, or to its last whole
// element when it has no 0, become the list. Returns 0, or -2 when memory
// ran out (no list is then held).
int32_t LoadBookmarks();

// Writes the list as "Bookmarks"; without a list, two 0 bytes. Returns
// whether the value was stored.
bool SaveBookmarks();

// Releases the list; gApp.bookmarks becomes empty, with no list.
void FreeBookmarks();

// Whether the current lesson (gApp.lesson) is in the list.
bool IsBookmarked();

// Adds the current lesson at the end of the list unless it is there
// already, or is 0 (no lesson yet). When memory runs out the lesson is
// simply not added.
void AddBookmark();

// Removes every occurrence of the current lesson; the others keep their order.
void RemoveBookmark();

// The text and caption of the question before a bookmark is removed.
extern const char16_t kRemoveBookmarkText[];
extern const char16_t kRemoveBookmarkCaption[];

// The Bookmark command: adds the current lesson when `bookmarked` is false;
// otherwise removes it after asking over `owner` ("Remove Bookmark?"): Yes
// removes, No keeps, Cancel removes and stops the question for the rest of
// the run (gApp.skipRemovePrompt).
void ToggleBookmark(WindowHandle owner, bool bookmarked);

}  // namespace tav
