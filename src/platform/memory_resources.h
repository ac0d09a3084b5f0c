// Resources held in memory: a table of (ID, bytes) pairs that point at
// memory owned by someone else (an embedded pack, a file read by a tool).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/resources.h"

namespace tav {

class MemoryResources final : public Resources {
  public:
    // Adds or replaces resource `id`. The bytes are borrowed: they must stay
    // valid as long as this object answers FindData.
    void Put(uint16_t id, const uint8_t* bytes, uint32_t size);

    int FindData(uint16_t id, ResourceData* out) override;

  private:
    struct Entry {
        uint16_t id;
        ResourceData data;
    };
    std::vector<Entry> entries_;
};

}  // namespace tav
