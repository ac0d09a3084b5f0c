#include "search/matcher.h"

#include <cstring>

#include "platform/alloc.h"
#include "store/document.h"

namespace tav {
namespace {

constexpr uint8_t kAnyByte = '?';
constexpr uint8_t kAnyRun = '*';
constexpr uint8_t kSpace = 0x20;

// One record of the document being searched, as offsets from its start.
struct Run {
    uint32_t text;        // the first text byte
    uint32_t terminator;  // the text's terminating 0
};

}  // namespace

void PatternFromText(const char16_t* text, int32_t letterBase,
                     uint8_t (&pattern)[kSearchPatternSize]) {
    int32_t out = 0;
    for (int32_t i = 0; text != nullptr && text[i] != 0 && out < kMaxPatternLength; ++i) {
        const int32_t unit = text[i];
        if (unit == kSpace && text[i + 1] == kSpace)
            continue;  // a run of spaces is kept as its last space
        const uint8_t letter = UnitToLetter(unit, letterBase);
        const uint8_t byte = letter != 0 ? letter : static_cast<uint8_t>(unit & 0xFF);
        pattern[out++] = byte;
        if (byte == 0)
            break;
    }
    // Whatever is left of the field is cleared, so it never holds a stale tail.
    std::memset(pattern + out, 0, sizeof(pattern) - static_cast<size_t>(out));
}

const uint8_t* MatchBackward(const uint8_t* text, uint8_t* pattern, const uint8_t* scanStart,
                             uint16_t* length) {
    const auto n = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(pattern)));
    if (n == 0 || scanStart < text)
        return nullptr;
    const uint8_t last = pattern[n - 1];
    // Positions are indices into `text`, so that the comparison may step
    // one before the text without forming a pointer there.
    for (int64_t s = scanStart - text; s >= 0; --s) {
        if (text[s] != last)
            continue;
        int32_t q = n - 2;
        int64_t r = s - 1;
        for (;;) {
            if (q < 0) {
                if (length != nullptr)
                    *length = static_cast<uint16_t>(s - r);
                return text + s;
            }
            if (r < 0)
                break;  // the text ran out before the pattern: try an earlier s
            if (pattern[q] == kAnyRun) {
                // The part before the '*' is a pattern of its own, found
                // nearest before what is matched already. The '*' is held as
                // the part's terminator for the call and put back at once.
                pattern[q] = 0;
                uint16_t partLength = 0;
                const uint8_t* part = MatchBackward(text, pattern, text + r, &partLength);
                pattern[q] = kAnyRun;
                // Not found from r, it cannot be found from any earlier s.
                if (part == nullptr)
                    return nullptr;
                if (length != nullptr)
                    *length = static_cast<uint16_t>(s - (part - text) + partLength);
                return text + s;
            }
            if (pattern[q] != text[r] && pattern[q] != kAnyByte)
                break;
            --q;
            --r;
        }
    }
    return nullptr;
}

uint16_t SearchInDocument(const uint8_t* document, uint16_t start, uint8_t* pattern,
                          uint16_t* length, int32_t* status) {
    if (status != nullptr)
        *status = kOk;
    // The run list: every record, rules included, in document order.
    uint32_t count = 0;
    DocumentRecord record{};
    for (const uint8_t* at = document; ReadRecord(at, &record); at = record.next)
        ++count;
    Owned<Run> runs(AllocArray<Run>(count));
    if (runs == nullptr) {
        if (status != nullptr)
            *status = kNoMemory;
        return 0;
    }
    uint32_t i = 0;
    for (const uint8_t* at = document; ReadRecord(at, &record); at = record.next, ++i) {
        const auto text = static_cast<uint32_t>(record.text - document);
        runs.get()[i] = Run{text, text + record.textLength};
    }

    for (i = 0; i < count; ++i) {
        const Run& run = runs.get()[i];
        if (start > run.terminator)
            continue;
        // The record holding the start is searched from there, every later
        // one from its last byte; an empty text has no last byte.
        if (start < run.text && run.terminator == run.text)
            continue;
        const uint32_t scan = start >= run.text ? start : run.terminator - 1;
        uint16_t found = 0;
        const uint8_t* match = MatchBackward(document + run.text, pattern, document + scan, &found);
        if (match != nullptr) {
            if (length != nullptr)
                *length = found;
            return static_cast<uint16_t>(match - document);
        }
    }
    return 0;
}

uint16_t NextSearchStart(const uint8_t* document, uint16_t matchStart) {
    DocumentRecord record{};
    for (const uint8_t* at = document; matchStart != 0 && ReadRecord(at, &record);
         at = record.next) {
        const auto text = static_cast<uint32_t>(record.text - document);
        if (matchStart == text)
            return static_cast<uint16_t>(record.next - document);
        if (matchStart < text)
            break;
    }
    return static_cast<uint16_t>(matchStart - 1);
}

}  // namespace tav
