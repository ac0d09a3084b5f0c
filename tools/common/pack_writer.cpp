/*
 * Builds a pack image in memory. Entries are sorted by ID and checked for duplicates and size,
 * then written as the magic, a little-endian header, one index record per entry, and the blobs
 * back to back in index order. Index offsets are absolute positions in the image, starting just
 * after the index.
 */
#include "common/pack_writer.h"

#include <algorithm>

#include "platform/pack_resources.h"

namespace tav::tools {
namespace {

// Little-endian, low byte first; only the low 16 bits of value are written.
void Put16(std::vector<uint8_t>* out, uint32_t value) {
    out->push_back(static_cast<uint8_t>(value & 0xFF));
    out->push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Writes the low 32 bits little-endian. Every caller passes an offset or size already bounded by
// the 0xFFFFFFFF check on the total.
void Put32(std::vector<uint8_t>* out, uint64_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
}

}  // namespace

// Taking entries by value lets the sort work on a copy. stable_sort puts equal IDs next to each
// other, so one pass over neighbours finds any duplicate before anything is written.
int MakePack(std::vector<PackEntry> entries, std::vector<uint8_t>* out, uint16_t* duplicateId) {
    out->clear();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PackEntry& a, const PackEntry& b) { return a.id < b.id; });
    for (size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].id == entries[i - 1].id) {
            if (duplicateId != nullptr)
                *duplicateId = entries[i].id;
            return kPackWriteDuplicate;
        }
    }
    if (entries.size() > 0xFFFF)
        return kPackWriteTooLarge;
    // The first blob starts after the header and the whole index; for example, two entries put it
    // at kPackHeaderSize + 2 * kPackEntrySize.
    uint64_t offset = kPackHeaderSize + entries.size() * kPackEntrySize;
    uint64_t total = offset;
    for (const PackEntry& e : entries)
        total += e.blob.size();
    if (total > 0xFFFFFFFFu)
        return kPackWriteTooLarge;

    out->reserve(total);
    out->insert(out->end(), std::begin(kPackMagic), std::end(kPackMagic));
    Put16(out, kPackVersion);
    Put16(out, static_cast<uint32_t>(entries.size()));
    for (const PackEntry& e : entries) {
        Put16(out, e.id);
        Put32(out, offset);
        Put32(out, e.blob.size());
        offset += e.blob.size();
    }
    for (const PackEntry& e : entries)
        out->insert(out->end(), e.blob.begin(), e.blob.end());
    return kPackWriteOk;
}

}  // namespace tav::tools
