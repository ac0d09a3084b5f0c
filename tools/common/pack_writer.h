// Writing an almanac pack (the layout is in platform/pack_resources.h):
// resource blobs by 16-bit ID in one file with a header and an index.
#pragma once

#include <cstdint>
#include <vector>

namespace tav::tools {

struct PackEntry {
    uint16_t id;
    std::vector<uint8_t> blob;
};

constexpr int kPackWriteOk = 0;
constexpr int kPackWriteDuplicate = 1;  // two entries with one ID
constexpr int kPackWriteTooLarge = 2;   // more than 65,535 entries, or past 4 GiB

// Lays the entries out as a pack in *out, the index in ascending ID order
// whatever the order given. On failure *out is left empty and, for a
// duplicate, *duplicateId (when given) names the ID.
int MakePack(std::vector<PackEntry> entries, std::vector<uint8_t>* out,
             uint16_t* duplicateId = nullptr);

}  // namespace tav::tools
