// Arbitrary documents, patterns and start offsets through SearchInDocument:
// it must end, read nothing outside the document, report a match only inside
// one record's text, and leave the pattern as it found it. Repeated searches
// from NextSearchStart must visit each match once and end.
//
// Input: 2 bytes of start offset, 1 byte of flags (bits 0-5: the pattern's
// length, 0..33 used; bit 6: draw pattern and document text from a small
// alphabet so that matches and wildcards meet often), the pattern, then the
// document, which gets the three zero bytes LoadLesson appends.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/alloc.h"
#include "search/matcher.h"
#include "store/document.h"

namespace {

uint8_t Small(uint8_t byte) {
    static const uint8_t kAlphabet[] = {'a', 'b', '?', '*', ' ', 0};
    return kAlphabet[byte % sizeof(kAlphabet)];
}

// Whether [first, last] lies inside the text of one record.
bool InsideOneText(const uint8_t* document, uint32_t first, uint32_t last) {
    tav::DocumentRecord record{};
    for (const uint8_t* at = document; tav::ReadRecord(at, &record); at = record.next) {
        const auto text = static_cast<uint32_t>(record.text - document);
        if (first >= text && last < text + record.textLength)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const auto start = static_cast<uint16_t>(data[0] << 8 | data[1]);
    const uint8_t flags = data[2];
    const bool small = (flags & 0x40) != 0;
    data += 3;
    size -= 3;
    size_t patternLength = flags & 0x3F;
    if (patternLength > static_cast<size_t>(tav::kMaxPatternLength))
        patternLength = tav::kMaxPatternLength;
    if (patternLength > size)
        patternLength = size;

    uint8_t pattern[tav::kSearchPatternSize] = {};
    for (size_t i = 0; i < patternLength; ++i)
        pattern[i] = small ? Small(data[i]) : data[i];
    data += patternLength;
    size -= patternLength;
    if (size > 65535 - 3)
        return 0;

    // An exact-size copy, so any read past the padding is caught.
    auto* document = static_cast<uint8_t*>(tav::Alloc(size + 3));
    if (document == nullptr)
        return 0;
    for (size_t i = 0; i < size; ++i)
        document[i] = small && i % 7 > 1 ? Small(data[i]) : data[i];
    std::memset(document + size, 0, 3);

    uint8_t before[tav::kSearchPatternSize];
    std::memcpy(before, pattern, sizeof(pattern));

    uint16_t length = 0;
    const uint16_t last = tav::SearchInDocument(document, start, pattern, &length);
    if (std::memcmp(before, pattern, sizeof(pattern)) != 0)
        __builtin_trap();  // the pattern was not put back
    if (last != 0 &&
        (length == 0 || length > last || !InsideOneText(document, last - length + 1u, last)))
        __builtin_trap();  // a match outside one record's text

    // Search Again's walk from the start of the document ends.
    uint16_t from = 0;
    for (size_t steps = 0;; ++steps) {
        const uint16_t found = tav::SearchInDocument(document, from, pattern, &length);
        if (found == 0)
            break;
        if (steps > size)
            __builtin_trap();  // a match visited twice
        from = tav::NextSearchStart(document, static_cast<uint16_t>(found - length + 1));
    }
    tav::Free(document);
    return 0;
}
