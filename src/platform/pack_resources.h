// An almanac pack: every resource blob of the almanac in one file, read as
// the program's data resources.
//
// Layout (all numbers little-endian, unsigned):
//   0   4    magic "TAVP"
//   4   2    format version, 1
//   6   2    entry count N
//   8   10N  index: per entry a 16-bit resource ID, a 32-bit offset from the
//            start of the pack and a 32-bit size; IDs strictly ascending
//   ...      the blobs, each inside the file after the index
// docs/almanac-format.md describes the blobs.
//
// The pack is checked as a whole when it is opened, so a damaged file is
// refused with a code before any lesson is read from it; what each blob
// holds is the lesson store's business (LoadLesson tells a damaged blob).
// Cost: opening is one pass over the index; a lookup is a binary search.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/resources.h"

namespace tav {

constexpr uint8_t kPackMagic[4] = {'T', 'A', 'V', 'P'};
constexpr uint16_t kPackVersion = 1;
constexpr size_t kPackHeaderSize = 8;
constexpr size_t kPackEntrySize = 10;

// Results of OpenPack.
constexpr int kPackOk = 0;
constexpr int kPackTooShort = 1;      // shorter than the 8-byte header
constexpr int kPackBadMagic = 2;      // does not start with "TAVP"
constexpr int kPackBadVersion = 3;    // a format version this reader does not know
constexpr int kPackIndexOutside = 4;  // the index runs past the end of the file
constexpr int kPackEntryOutside = 5;  // an entry's bytes lie outside the data after the index
constexpr int kPackDuplicateId = 6;   // two entries with the same ID
constexpr int kPackUnsortedIds = 7;   // IDs not in ascending order

// A sentence for a kPack* code, for messages.
const char* PackErrorText(int code);

class PackResources final : public Resources {
  public:
    // Checks `size` bytes at `bytes` as a pack and, when they are sound,
    // answers from them from now on. The bytes are borrowed: they must stay
    // valid and unchanged while this object answers FindData. On a failure
    // returns a kPack* code, stores the index of the offending entry in
    // *badEntry when given (for codes 5..7), and answers nothing (every ID
    // missing) until a later Open succeeds.
    int Open(const uint8_t* bytes, size_t size, uint32_t* badEntry = nullptr);

    int FindData(uint16_t id, ResourceData* out) override;

    // The number of entries, and entry i's ID (i below the count). 0 when
    // nothing is open.
    uint16_t Count() const { return count_; }
    uint16_t IdAt(uint16_t i) const;

  private:
    const uint8_t* bytes_ = nullptr;
    uint16_t count_ = 0;
};

}  // namespace tav
