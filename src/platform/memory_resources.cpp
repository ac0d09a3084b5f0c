/*
 * Keeps borrowed (id, bytes) entries in a vector searched linearly. Put overwrites an existing id
 * in place, so each id appears once and FindData finds it.
 */
#include "platform/memory_resources.h"

namespace tav {

void MemoryResources::Put(uint16_t id, const uint8_t* bytes, uint32_t size) {
    for (Entry& e : entries_) {
        if (e.id == id) {
            e.data = ResourceData{bytes, size};
            return;
        }
    }
    entries_.push_back(Entry{id, ResourceData{bytes, size}});
}

int MemoryResources::FindData(uint16_t id, ResourceData* out) {
    for (const Entry& e : entries_) {
        if (e.id == id) {
            *out = e.data;
            return kResourceFound;
        }
    }
    return kResourceMissing;
}

}  // namespace tav
