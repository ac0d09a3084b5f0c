// Resources: the program's embedded data, addressed by 16-bit ID.
//
// The lesson store asks for the bytes of a data resource; the platform layer
// answers from the almanac pack that is embedded in the executable (or read
// from a file given on the command line). Bitmaps join this interface when the
// window layer needs them.
#pragma once

#include <cstdint>

namespace tav {

// Results of Resources::FindData.
constexpr int kResourceFound = 0;
constexpr int kResourceMissing = 1;     // no data resource with this ID
constexpr int kResourceUnloadable = 2;  // it exists but its bytes cannot be had

struct ResourceData {
    const uint8_t* bytes;  // read-only; valid for the life of the Resources object
    uint32_t size;
};

class Resources {
  public:
    virtual ~Resources() = default;

    // Looks up data resource `id`. On kResourceFound fills *out (out is
    // required); on any other result leaves *out untouched.
    virtual int FindData(uint16_t id, ResourceData* out) = 0;
};

}  // namespace tav
