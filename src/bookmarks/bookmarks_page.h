// The bookmarks page: the bookmarked lessons as an expanded group at the
// head of the outline, one entry per lesson with the title of its outline
// record, built anew each time the outline is shown.
//
// The page is written in the outline's record format (store/index_document.h):
//   77 88 C1 01 "jiyu" 00      the heading: group 0x0877, shown, expanded,
//                              StyleCode 1, level 1
//   lo hi 81 02 text 00        per bookmark found in the outline: IndexId
//                              lesson | 0x4000, shown, StyleCode 1, level 2,
//                              the text of the lesson's outline record
//   00 00 00 00 00             the end record
#pragma once

#include <cstdint>

#include "bookmarks/bookmark_list.h"
#include "store/index_document.h"

namespace tav {

// The IndexId of the page's heading.
constexpr uint16_t kBookmarksHeadingId = 0x8877;

// The document to show for `document` (owned by the caller, which hands it
// over): with the page in front of it when `bookmarks` holds lessons,
// else `document` itself. The page has the heading and an entry for each
// bookmarked lesson, in list order, whose lesson entry (IndexId lesson |
// 0x4000) the outline holds; a lesson without one gets none. Entries stop
// where the joined document would pass 65,535 bytes. When memory runs out
// the outline is returned without the page. The result is the caller's.
IndexDocument BuildBookmarksPage(IndexDocument document, const BookmarkList& bookmarks);

// One document of the records of `first` followed by those of `second`,
// ended by the five-byte end record; both inputs are released. Without
// `second` (or with one whose end record is not inside its bytes, which is
// then released) returns `first`; without `first`, `second`. When memory runs
// out, or the two would pass 65,535 bytes, `first` is released and `second`
// returned. The result is the caller's.
IndexDocument JoinIndexDocuments(IndexDocument first, IndexDocument second);

}  // namespace tav
