/*
 * Checks a whole pack's header and index in Open, then answers lookups by binary search over the
 * borrowed bytes. Open clears bytes_ and count_ first and sets them only after every entry passes.
 * A failed Open therefore leaves Count at 0 and FindData finding nothing. FindData's binary search
 * needs the strictly ascending IDs that Open verifies.
 */
#include "platform/pack_resources.h"

namespace tav {
namespace {

// Little-endian: the bytes 34 12 read as 0x1234.
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened before it is shifted, so the shift by 24 stays within uint32_t.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

const char* PackErrorText(int code) {
    switch (code) {
        case kPackOk:
            return "no error";
        case kPackTooShort:
            return "too short to be an almanac pack";
        case kPackBadMagic:
            return "not an almanac pack (bad magic)";
        case kPackBadVersion:
            return "an almanac pack of a format version this program does not know";
        case kPackIndexOutside:
            return "the pack's index runs past the end of the file";
        case kPackEntryOutside:
            return "an index entry points outside the file";
        case kPackDuplicateId:
            return "two index entries have the same ID";
        case kPackUnsortedIds:
            return "the index entries are not in ascending ID order";
        default:
            return "unknown error";
    }
}

int PackResources::Open(const uint8_t* bytes, size_t size, uint32_t* badEntry) {
    bytes_ = nullptr;
    count_ = 0;
    if (bytes == nullptr || size < kPackHeaderSize)
        return kPackTooShort;
    // The magic sits in the first four bytes, which the header-size check above guarantees exist.
    for (size_t i = 0; i < sizeof kPackMagic; ++i) {
        if (bytes[i] != kPackMagic[i])
            return kPackBadMagic;
    }
    if (Read16(bytes + 4) != kPackVersion)
        return kPackBadVersion;
    const uint16_t count = Read16(bytes + 6);
    // 64-bit arithmetic: no sum below can wrap.
    const uint64_t dataStart = kPackHeaderSize + uint64_t{count} * kPackEntrySize;
    if (dataStart > size)
        return kPackIndexOutside;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + kPackHeaderSize + size_t{i} * kPackEntrySize;
        // Offset and length are widened to 64 bits so their sum cannot wrap: 0xFFFFFFFF + 2 still
        // exceeds any size.
        const uint64_t offset = Read32(entry + 2);
        const uint64_t length = Read32(entry + 6);
        int problem = kPackOk;
        // An offset below dataStart would point into the header or the index.
        if (offset < dataStart || offset + length > size) {
            problem = kPackEntryOutside;
        } else if (i > 0) {
            // Every earlier entry has already passed, so comparing with the one before is enough
            // to prove the whole index ascends.
            const uint16_t previous = Read16(entry - kPackEntrySize);
            const uint16_t id = Read16(entry);
            if (id == previous)
                problem = kPackDuplicateId;
            else if (id < previous)
                problem = kPackUnsortedIds;
        }
        if (problem != kPackOk) {
            if (badEntry != nullptr)
                *badEntry = i;
            return problem;
        }
    }
    bytes_ = bytes;
    count_ = count;
    return kPackOk;
}

uint16_t PackResources::IdAt(uint16_t i) const {
    // An index at or past the count gives 0.
    return i < count_ ? Read16(bytes_ + kPackHeaderSize + size_t{i} * kPackEntrySize) : 0;
}

int PackResources::FindData(uint16_t id, ResourceData* out) {
    // Binary search over the ascending IDs.
    uint32_t low = 0;
    // The search runs over the half-open range [low, high); an empty pack skips the loop.
    uint32_t high = count_;
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        const uint8_t* entry = bytes_ + kPackHeaderSize + size_t{mid} * kPackEntrySize;
        const uint16_t at = Read16(entry);
        if (at == id) {
            *out = ResourceData{bytes_ + Read32(entry + 2), Read32(entry + 6)};
            return kResourceFound;
        }
        if (at < id)
            low = mid + 1;
        else
            high = mid;
    }
    return kResourceMissing;
}

}  // namespace tav
