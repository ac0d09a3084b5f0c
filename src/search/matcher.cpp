#include "search/matcher.h"

#include <algorithm>
#include <cstring>

#include "platform/alloc.h"
#include "store/display_text.h"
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

namespace {

constexpr uint8_t Lower(uint8_t byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte | 0x20) : byte;
}

constexpr uint8_t Upper(uint8_t byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<uint8_t>(byte & ~0x20) : byte;
}

// Sixteen bytes compared at once (the compiler's vector types: SSE2 on
// x86-64, NEON on ARM, plain code elsewhere).
using Block = uint8_t __attribute__((vector_size(16)));

Block LoadBlock(const uint8_t* at) {
    Block block;
    std::memcpy(&block, at, sizeof(block));
    return block;
}

bool AnyLane(Block lanes) {
    uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof(halves));
    return (halves[0] | halves[1]) != 0;
}

// The nearest position s below `end` (and at least 1) where `text` holds
// `before` and then `last`, or -1. A byte as frequent as a common letter is
// everywhere; the pair of a pattern's last two bytes is rare, so looking
// for the pair skips nearly every place a search for the last byte alone
// would stop at.
int64_t PairBefore(const uint8_t* text, int64_t end, uint8_t before, uint8_t last) {
    int64_t s = end - 1;
    const Block wantLast = {last, last, last, last, last, last, last, last,
                            last, last, last, last, last, last, last, last};
    const Block wantBefore = {before, before, before, before, before, before, before, before,
                              before, before, before, before, before, before, before, before};
    // Positions s - 31 .. s at once, tested together for any hit.
    for (; s >= 32; s -= 32) {
        const auto high = static_cast<Block>((LoadBlock(text + s - 15) == wantLast) &
                                             (LoadBlock(text + s - 16) == wantBefore));
        const auto low = static_cast<Block>((LoadBlock(text + s - 31) == wantLast) &
                                            (LoadBlock(text + s - 32) == wantBefore));
        if (!AnyLane(high | low))
            continue;
        for (int lane = 15; lane >= 0; --lane) {
            if (high[lane] != 0)
                return s - 15 + lane;
        }
        for (int lane = 15; lane >= 0; --lane) {
            if (low[lane] != 0)
                return s - 31 + lane;
        }
    }
    // Positions s - 15 .. s at once, while the byte before the lowest is text.
    for (; s >= 16; s -= 16) {
        const auto hit = static_cast<Block>((LoadBlock(text + s - 15) == wantLast) &
                                            (LoadBlock(text + s - 16) == wantBefore));
        if (!AnyLane(hit))
            continue;
        for (int lane = 15; lane >= 0; --lane) {
            if (hit[lane] != 0)
                return s - 15 + lane;
        }
    }
    for (; s >= 1; --s) {
        if (text[s] == last && text[s - 1] == before)
            return s;
    }
    return -1;
}

}  // namespace

const uint8_t* MatchBackward(const uint8_t* text, uint8_t* pattern, const uint8_t* scanStart,
                             uint16_t* length, bool foldCase) {
    const auto n = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(pattern)));
    if (n == 0 || scanStart < text)
        return nullptr;
    // Folded, the last byte is looked for in both cases, and the rest is
    // compared with the capitals of both sides lowered.
    const uint8_t last = foldCase ? Lower(pattern[n - 1]) : pattern[n - 1];
    const uint8_t lastOther = foldCase ? Upper(last) : last;
    // The candidates (positions of the last byte) are found many bytes at a
    // time: where the byte before the last is a plain byte too, by the pair
    // of them; else by memrchr for the last byte, and folded, by one memrchr
    // for each case, the nearer hit tried first and only the scan that gave
    // it going on.
    const bool byPair =
        !foldCase && n >= 2 && pattern[n - 2] != kAnyByte && pattern[n - 2] != kAnyRun;
    const uint8_t beforeLast = byPair ? pattern[n - 2] : 0;
    const auto before = [&](uint8_t byte, int64_t end) -> int64_t {
        if (byPair)
            return PairBefore(text, end, beforeLast, byte);
        const void* hit = end > 0 ? memrchr(text, byte, static_cast<size_t>(end)) : nullptr;
        return hit != nullptr ? static_cast<const uint8_t*>(hit) - text : -1;
    };
    const int64_t end = scanStart - text + 1;
    int64_t nextLast = before(last, end);
    int64_t nextOther = lastOther != last ? before(lastOther, end) : -1;
    // Positions are indices into `text`, so that the comparison may step
    // one before the text without forming a pointer there.
    for (;;) {
        const int64_t s = std::max(nextLast, nextOther);
        if (s < 0)
            return nullptr;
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
                const uint8_t* part = MatchBackward(text, pattern, text + r, &partLength, foldCase);
                pattern[q] = kAnyRun;
                // Not found from r, it cannot be found from any earlier s.
                if (part == nullptr)
                    return nullptr;
                if (length != nullptr)
                    *length = static_cast<uint16_t>(s - (part - text) + partLength);
                return text + s;
            }
            if (pattern[q] != kAnyByte &&
                (foldCase ? Lower(pattern[q]) != Lower(text[r]) : pattern[q] != text[r]))
                break;
            --q;
            --r;
        }
        if (nextLast == s)
            nextLast = before(last, s);
        else
            nextOther = before(lastOther, s);
    }
}

bool MayMatchIn(const uint8_t* bytes, size_t size, uint8_t* pattern, bool foldCase) {
    // A match inside a record is a match of the buffer taken as one text, so
    // matching the buffer whole finds at least every document that holds
    // one: the bytes between records can only add places, never hide one.
    return size != 0 &&
           MatchBackward(bytes, pattern, bytes + size - 1, nullptr, foldCase) != nullptr;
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

namespace {

// Points and accents of Hebrew text; the almanac stores bare letters.
constexpr bool IsHebrewMark(char16_t unit) {
    return unit >= 0x0591 && unit <= 0x05C7 && unit != 0x05BE && unit != 0x05C0 && unit != 0x05C3 &&
           unit != 0x05C6;
}

constexpr bool IsLatinLetterUnit(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

}  // namespace

int32_t PatternFromReadingText(const char16_t* text, uint8_t (&pattern)[kSearchPatternSize],
                               PatternScript* script) {
    char16_t units[kSearchPatternSize] = {};
    uint32_t n = 0;
    bool hebrew = false;
    bool latin = false;
    for (int32_t i = 0; text != nullptr && text[i] != 0 && n < kMaxPatternLength; ++i) {
        char16_t unit = text[i];
        if (IsHebrewMark(unit))
            continue;
        if (IsHebrewLetterUnit(unit)) {
            hebrew = true;
        } else if (IsLatinLetterUnit(unit)) {
            latin = true;
            unit = Lower(static_cast<uint8_t>(unit));
        }
        units[n++] = unit;
    }
    // Hebrew is stored in display order: the pattern is turned around the
    // same way.
    if (hebrew && MirrorReverse(units, n) != 0)
        return kNoMemory;
    // Inside a HebrewRun '{' is stored apart from the letter bytes.
    for (uint32_t i = 0; hebrew && i < n; ++i) {
        if (units[i] == u'{')
            units[i] = kBraceInHebrew;
    }
    PatternFromText(units, kBaseUnicode, pattern);
    *script = hebrew && latin ? PatternScript::kNowhere
              : hebrew        ? PatternScript::kHebrew
              : latin         ? PatternScript::kLatin
                              : PatternScript::kEveryRecord;
    return kOk;
}

int32_t ReadingTextFromPattern(const uint8_t* pattern, PatternScript script,
                               char16_t (&text)[kSearchPatternSize]) {
    uint32_t n = 0;
    while (n < kMaxPatternLength && pattern[n] != 0)
        ++n;
    // Only a Hebrew pattern's letter bytes are Hebrew letters; a pattern of
    // both scripts lost which were which, and is shown as Hebrew, as the
    // earlier version showed every pattern.
    const bool hebrew = script == PatternScript::kHebrew || script == PatternScript::kNowhere;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t letter = pattern[i];
        text[i] = !hebrew ? letter
                  : letter >= kFirstLetter && letter <= kLastLetter
                      ? LetterToUnit(letter, kBaseUnicode)
                  : letter == kBraceInHebrew ? u'{'
                                             : letter;
    }
    text[n] = 0;
    if (hebrew && MirrorReverse(text, n) != 0)
        return kNoMemory;
    return kOk;
}

PatternScript ScriptOfStoredPattern(const uint8_t* pattern) {
    bool capitals = false;
    bool letters = false;
    for (int32_t i = 0; i < kMaxPatternLength && pattern[i] != 0; ++i) {
        capitals = capitals || (pattern[i] >= 'A' && pattern[i] <= 'Z');
        letters = letters || (pattern[i] >= kFirstLetter && pattern[i] <= kLastLetter);
    }
    if (capitals)
        return PatternScript::kLatin;
    return letters ? PatternScript::kHebrew : PatternScript::kEveryRecord;
}

}  // namespace tav
