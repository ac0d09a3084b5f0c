// A random stored "Bookmarks" value read as the reader reads it, a few
// bookmarks added and removed, and the bookmarks page built in front of a
// random outline: nothing may be read outside the stored bytes or the
// outline's, the list must stay ended by its 0 element, and the document
// handed on must be one the outline view can walk whenever the outline was.
//
// Input: 1 byte of current lesson, 2 bytes of stored value length L, L bytes
// of stored value, then the outline document (copied to a block of exactly
// its size).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bookmarks/bookmark_list.h"
#include "bookmarks/bookmarks_page.h"
#include "fakes/fake_registry.h"
#include "fuzz_check.h"
#include "platform/alloc.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "state/app_state.h"
#include "store/index_document.h"

namespace {

using tav::fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const uint8_t lesson = data[0];
    const size_t stored = static_cast<size_t>(data[1] << 8 | data[2]);
    data += 3;
    size -= 3;
    if (stored > size)
        return 0;

    tav::test::FakeRegistry registry;
    registry.Put(tav::kSettingsKey, u"Bookmarks", tav::kRegBinary,
                 std::vector<uint8_t>(data, data + stored));
    tav::gPlatform.registry = &registry;
    data += stored;
    size -= stored;

    Check(tav::LoadBookmarks(&tav::gApp.bookmarks) == 0);
    const tav::BookmarkList& list = tav::gApp.bookmarks;
    Check(list.list != nullptr && list.list[list.count] == 0);
    Check(list.count <= stored / 2);
    tav::gApp.lesson = lesson;
    const bool was = tav::IsBookmarked(tav::gApp.bookmarks, tav::gApp.lesson);
    tav::AddBookmark(&tav::gApp.bookmarks, tav::gApp.lesson);
    Check(tav::IsBookmarked(tav::gApp.bookmarks, tav::gApp.lesson) == (lesson != 0));
    tav::gApp.lesson = static_cast<uint16_t>(lesson + 1);
    tav::AddBookmark(&tav::gApp.bookmarks, tav::gApp.lesson);
    tav::gApp.lesson = lesson;
    if (!was && (lesson & 1) != 0) {
        tav::RemoveBookmark(&tav::gApp.bookmarks, tav::gApp.lesson);
        Check(!tav::IsBookmarked(tav::gApp.bookmarks, tav::gApp.lesson));
    }
    Check(list.list[list.count] == 0);

    auto* bytes = static_cast<uint8_t*>(tav::Alloc(size));
    if (bytes != nullptr) {
        if (size > 0)
            std::memcpy(bytes, data, size);
        const bool walkable =
            tav::IndexRecordsLength(bytes, static_cast<uint32_t>(size)) >= 0 &&
            static_cast<uint32_t>(tav::IndexRecordsLength(bytes, static_cast<uint32_t>(size))) +
                    tav::kIndexEndRecordSize <=
                tav::kMaxIndexDocument;
        const tav::IndexDocument shown = tav::BuildBookmarksPage(
            tav::IndexDocument{bytes, static_cast<uint32_t>(size)}, tav::gApp.bookmarks);
        Check(shown.bytes != nullptr);
        const int32_t records = tav::IndexRecordsLength(shown.bytes, shown.size);
        if (walkable || shown.bytes != bytes) {
            Check(records >= 0);
            Check(static_cast<uint32_t>(records) + tav::kIndexEndRecordSize <=
                  tav::kMaxIndexDocument);
        }
        tav::Free(shown.bytes);
    }

    tav::SaveBookmarks(tav::gApp.bookmarks);
    const tav::test::FakeRegistry::Value* saved = registry.Get(tav::kSettingsKey, u"Bookmarks");
    Check(saved != nullptr && saved->bytes.size() == (size_t{list.count} + 1) * 2);
    Check(saved->bytes[saved->bytes.size() - 1] == 0 && saved->bytes[saved->bytes.size() - 2] == 0);
    tav::FreeBookmarks(&tav::gApp.bookmarks);
    tav::gPlatform.registry = nullptr;
    tav::ResetAppState();
    return 0;
}
