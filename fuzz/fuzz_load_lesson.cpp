// Arbitrary bytes as a lesson resource: LoadLesson must fail cleanly or give
// a document whose walk ends inside its buffer, never touching memory
// outside either.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/alloc.h"
#include "platform/memory_resources.h"
#include "platform/platform.h"
#include "store/document.h"
#include "store/lesson_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 70000)
        return 0;
    // An exact-size copy, so any read past the resource is caught.
    auto* copy = static_cast<uint8_t*>(tav::Alloc(size));
    if (copy == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(copy, data, size);

    tav::MemoryResources resources;
    resources.Put(1001, copy, static_cast<uint32_t>(size));
    tav::gPlatform.resources = &resources;
    tav::gPlatform.shell = nullptr;

    int32_t code = 0;
    uint8_t* document = tav::LoadLesson(1, &code);
    if (document != nullptr) {
        tav::DocumentRecord record{};
        for (const uint8_t* at = document; tav::ReadRecord(at, &record); at = record.next) {
        }
        tav::HeaderField title{}, subtitle{};
        tav::ReadDocumentHeader(document, &title, &subtitle);
        tav::Free(document);
    } else if (code < tav::kLoadNoResource || code > tav::kLoadMalformed) {
        __builtin_trap();  // every failure carries one of the loader's codes
    }
    tav::gPlatform.resources = nullptr;
    tav::Free(copy);
    return 0;
}
