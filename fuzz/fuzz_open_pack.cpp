// Arbitrary bytes as an almanac pack: opening must refuse them with a code
// or accept them so that every indexed resource lies inside the bytes, and
// loading each resource through the pack must stay inside its memory.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/alloc.h"
#include "platform/pack_resources.h"
#include "platform/platform.h"
#include "store/document.h"
#include "store/lesson_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so any read past the pack is caught.
    auto* copy = static_cast<uint8_t*>(tav::Alloc(size));
    if (copy == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(copy, data, size);

    tav::PackResources pack;
    const int code = pack.Open(copy, size);
    if (code != tav::kPackOk) {
        if (code < tav::kPackTooShort || code > tav::kPackUnsortedIds || pack.Count() != 0)
            __builtin_trap();
        tav::Free(copy);
        return 0;
    }
    tav::gPlatform.resources = &pack;
    tav::gPlatform.shell = nullptr;
    uint16_t previous = 0;
    for (uint16_t i = 0; i < pack.Count(); ++i) {
        const uint16_t id = pack.IdAt(i);
        if (i > 0 && id <= previous)
            __builtin_trap();  // IDs must be strictly ascending once accepted
        previous = id;
        tav::ResourceData found{};
        if (pack.FindData(id, &found) != tav::kResourceFound)
            __builtin_trap();
        if (found.size > 0 && (found.bytes < copy || found.bytes + found.size > copy + size))
            __builtin_trap();
        // Through the reader's own loader: resource (lesson + 1000) mod 65536.
        const int32_t lesson = id > 1000 ? id - 1000 : id + 64536;
        uint8_t* document = tav::LoadLesson(lesson, nullptr);
        if (document != nullptr) {
            tav::DocumentRecord record{};
            for (const uint8_t* at = document; tav::ReadRecord(at, &record); at = record.next) {
            }
            tav::Free(document);
        }
    }
    tav::gPlatform.resources = nullptr;
    tav::Free(copy);
    return 0;
}
