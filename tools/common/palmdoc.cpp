/*
 * Compresses bytes into a PalmDOC stream in one pass over the input. At each position Matcher
 * searches hash chains for the longest earlier copy, and the main loop emits a back-reference, a
 * space+character pair, a plain byte or a literal run. Matcher's chains are shared state, built
 * lazily up to the position being searched, so positions jumped over by a match are still added
 * before the next search.
 */
#include "common/palmdoc.h"

#include <algorithm>

namespace tav::tools {
namespace {

constexpr size_t kMaxDistance = 2047;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 10;
constexpr int kHashBits = 12;
constexpr size_t kChainDepth = 96;
constexpr int32_t kNone = -1;

// Bytes 0x01..0x08 would read as run lengths and bytes from 0x80 as pair or back-reference codes,
// so they can only be stored inside a literal run.
bool NeedsLiteralRun(uint8_t b) {
    return (b >= 0x01 && b <= 0x08) || b >= 0x80;
}

struct Matcher {
    const uint8_t* data;
    size_t size;
    std::vector<int32_t> head;  // per 3-byte hash: latest position
    std::vector<int32_t> prev;  // per position: the earlier one with the same hash
    size_t inserted = 0;        // positions below this are in the chains

    static uint32_t Hash(const uint8_t* p) {
        const uint32_t v = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        // Multiplicative hash of the next three bytes, keeping the top kHashBits bits, which gives
        // 4096 buckets.
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    // Positions within the last two bytes have no three-byte key and are not chained, but
    // `inserted` still moves up to pos so later calls start past them.
    void InsertUpTo(size_t pos) {
        for (; inserted < pos && inserted + kMinMatch <= size; ++inserted) {
            const uint32_t h = Hash(data + inserted);
            prev[inserted] = head[h];
            head[h] = static_cast<int32_t>(inserted);
        }
        if (inserted < pos)
            inserted = pos;
    }

    // Longest match for position `pos` among the earlier positions in the
    // window; returns its length (0 when below kMinMatch) and distance.
    size_t Find(size_t pos, size_t* distance) {
        InsertUpTo(pos);
        if (pos + kMinMatch > size)
            return 0;
        const size_t limit = std::min(kMaxMatch, size - pos);
        size_t best = 0;
        int32_t candidate = head[Hash(data + pos)];
        // Chains run from newest to oldest, so once a candidate lies more than 2047 bytes back
        // every later one does too, and the walk stops there.
        for (size_t depth = 0; candidate != kNone && depth < kChainDepth; ++depth) {
            const auto cand = static_cast<size_t>(candidate);
            if (pos - cand > kMaxDistance)
                break;
            size_t len = 0;
            // The compared bytes may run past pos into the region being matched. Reads stay in
            // bounds because cand < pos and len stays below size - pos.
            while (len < limit && data[cand + len] == data[pos + len])
                ++len;
            if (len > best) {
                best = len;
                *distance = pos - cand;
                if (len == limit)
                    break;
            }
            candidate = prev[cand];
        }
        return best >= kMinMatch ? best : 0;
    }
};

}  // namespace

std::vector<uint8_t> PalmDocCompress(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size / 2 + 16);
    Matcher m{data, size, std::vector<int32_t>(size_t{1} << kHashBits, kNone),
              std::vector<int32_t>(size, kNone)};

    size_t i = 0;
    while (i < size) {
        size_t distance = 0;
        size_t len = m.Find(i, &distance);
        if (len > 0 && i + 1 < size) {
            // One step of lazy evaluation: a longer match one byte on wins.
            size_t nextDistance = 0;
            const size_t next = m.Find(i + 1, &nextDistance);
            // When position i+1 has the longer match, position i is emitted on its own, and the
            // longer match is found again on the next pass.
            if (next > len)
                len = 0;
        }
        if (len > 0) {
            // Two bytes, big-endian: the top bit set, 11 bits of distance, then 3 bits of length
            // minus 3. For example, distance 5 and length 4 give 0x8029, stored as 0x80 0x29.
            const uint32_t word = 0x8000u | (static_cast<uint32_t>(distance) << 3) |
                                  static_cast<uint32_t>(len - kMinMatch);
            out.push_back(static_cast<uint8_t>(word >> 8));
            out.push_back(static_cast<uint8_t>(word & 0xFF));
            i += len;
            continue;
        }
        const uint8_t b = data[i];
        // A space followed by 0x40..0x7F becomes that byte with the top bit set, so a space then
        // 'A' (0x41) is stored as 0xC1.
        if (b == 0x20 && i + 1 < size && data[i + 1] >= 0x40 && data[i + 1] <= 0x7F) {
            out.push_back(static_cast<uint8_t>(data[i + 1] ^ 0x80));
            i += 2;
            continue;
        }
        if (!NeedsLiteralRun(b)) {
            out.push_back(b);
            ++i;
            continue;
        }
        // A literal run: this byte and the following ones that need escaping.
        size_t run = 1;
        // Up to eight escaped bytes share one length byte of 1..8; a plain byte ends the run
        // early.
        while (run < 8 && i + run < size && NeedsLiteralRun(data[i + run]))
            ++run;
        out.push_back(static_cast<uint8_t>(run));
        out.insert(out.end(), data + i, data + i + run);
        i += run;
    }
    return out;
}

}  // namespace tav::tools
