#include "bookmarks/bookmarks_page.h"

#include <cstring>

#include "platform/alloc.h"

namespace tav {
namespace {

constexpr uint8_t kHeading[] = {0x77, 0x88, 0xC1, 0x01, 0x6A, 0x69, 0x79, 0x75, 0x00};
constexpr uint8_t kEntryAttribute = 0x81;  // shown, StyleCode 1
constexpr uint8_t kEntryLevel = 2;

// The outline's lesson entry of `lesson`: its text offset and length (out).
// A record with the group bit never counts.
bool FindLessonEntry(const IndexDocument& outline, uint16_t lesson, IndexRecord* found) {
    if (outline.bytes == nullptr || (lesson & kIndexGroup) != 0)
        return false;
    const auto wanted = static_cast<uint16_t>(lesson | kIndexLesson);
    IndexRecord record{};
    for (uint32_t offset = 0;
         ReadIndexRecord(outline.bytes, outline.size, offset, &record) == kIndexRecordRead;
         offset = record.next) {
        if (record.id == wanted) {
            *found = record;
            return true;
        }
    }
    return false;
}

// Bytes of the records of `document`: -1 for none, or for one whose end
// record does not lie inside its bytes.
int32_t RecordsLength(const IndexDocument& document) {
    return document.bytes == nullptr ? -1 : IndexRecordsLength(document.bytes, document.size);
}

}  // namespace

IndexDocument BuildBookmarksPage(IndexDocument document, const BookmarkList& bookmarks) {
    if (bookmarks.list == nullptr || bookmarks.count == 0)
        return document;

    // A damaged outline is looked into for nothing: the join drops it.
    const int32_t outlineLength = RecordsLength(document);
    const IndexDocument outline = outlineLength >= 0 ? document : IndexDocument{};
    // The page and the outline must still fit one document.
    const uint32_t used =
        kIndexEndRecordSize + static_cast<uint32_t>(outlineLength >= 0 ? outlineLength : 0);
    uint32_t size = sizeof kHeading;
    if (used + size > kMaxIndexDocument)
        return document;
    const uint32_t room = kMaxIndexDocument - used;

    // Which bookmarks get an entry: as many as fit, in list order.
    uint32_t entries = 0;  // bookmarks looked at before the page was full
    for (; entries < bookmarks.count; ++entries) {
        IndexRecord record{};
        if (!FindLessonEntry(outline, bookmarks.list[entries], &record))
            continue;
        const uint32_t entry = kIndexRecordHeader + record.textLength + 1;
        if (size + entry > room)
            break;
        size += entry;
    }

    auto* page = static_cast<uint8_t*>(Alloc(size + kIndexEndRecordSize));
    if (page == nullptr)
        return document;
    std::memcpy(page, kHeading, sizeof kHeading);
    uint32_t at = sizeof kHeading;
    for (uint32_t i = 0; i < entries; ++i) {
        IndexRecord record{};
        if (!FindLessonEntry(outline, bookmarks.list[i], &record))
            continue;
        const auto id = static_cast<uint16_t>(bookmarks.list[i] | kIndexLesson);
        page[at++] = static_cast<uint8_t>(id & 0xFF);
        page[at++] = static_cast<uint8_t>(id >> 8);
        page[at++] = kEntryAttribute;
        page[at++] = kEntryLevel;
        std::memcpy(page + at, outline.bytes + record.textOffset, record.textLength + 1);
        at += record.textLength + 1;
    }
    std::memset(page + at, 0, kIndexEndRecordSize);
    return JoinIndexDocuments(IndexDocument{page, size + kIndexEndRecordSize}, document);
}

IndexDocument JoinIndexDocuments(IndexDocument first, IndexDocument second) {
    if (second.bytes == nullptr)
        return first;
    const int32_t secondLength = RecordsLength(second);
    if (secondLength < 0) {
        Free(second.bytes);
        return first;
    }
    if (first.bytes == nullptr)
        return second;
    const int32_t firstLength = RecordsLength(first);
    const uint32_t size = static_cast<uint32_t>(firstLength) + static_cast<uint32_t>(secondLength) +
                          kIndexEndRecordSize;
    auto* joined =
        firstLength < 0 || size > kMaxIndexDocument ? nullptr : static_cast<uint8_t*>(Alloc(size));
    if (joined == nullptr) {
        Free(first.bytes);
        return second;
    }
    std::memcpy(joined, first.bytes, static_cast<size_t>(firstLength));
    std::memcpy(joined + firstLength, second.bytes, static_cast<size_t>(secondLength));
    std::memset(joined + firstLength + secondLength, 0, kIndexEndRecordSize);
    Free(first.bytes);
    Free(second.bytes);
    return IndexDocument{joined, size};
}

}  // namespace tav
