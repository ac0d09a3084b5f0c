// Resources made in a test: blobs by ID, plus IDs that exist but cannot be loaded.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/resources.h"

namespace tav::test {

class FakeResources final : public Resources {
  public:
    std::map<uint16_t, std::vector<uint8_t>> blobs;
    std::set<uint16_t> unloadable;
    std::vector<uint16_t> asked;  // every ID looked up, in order

    int FindData(uint16_t id, ResourceData* out) override {
        asked.push_back(id);
        if (unloadable.count(id) != 0)
            return kResourceUnloadable;
        auto it = blobs.find(id);
        if (it == blobs.end())
            return kResourceMissing;
        *out = ResourceData{it->second.data(), static_cast<uint32_t>(it->second.size())};
        return kResourceFound;
    }
};

}  // namespace tav::test
