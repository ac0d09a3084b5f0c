// Growing a view's line table: `capacity` entries and one terminating entry
// after them, grown a step at a time and never past the 65,535 lines a
// 16-bit count holds. The text view and the outline view share it.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/alloc.h"

namespace tav {

// The most lines a table holds.
constexpr uint32_t kMaxTableLines = 0xFFFF;

// Makes sure entry `index` and the terminating entry after it fit *table,
// growing it by `step` entries when they do not (the entries kept, the old
// block released). Returns false, leaving the table as it was, when memory
// runs out or the table is as large as it may be.
template <typename Entry>
bool GrowLineTable(Entry** table, uint16_t* capacity, uint32_t index, uint16_t step) {
    if (index < *capacity)
        return true;
    const uint32_t wanted = uint32_t{*capacity} + step;
    const auto grown = static_cast<uint16_t>(wanted > kMaxTableLines ? kMaxTableLines : wanted);
    if (grown <= *capacity)
        return false;
    Entry* bigger = AllocArray<Entry>(size_t{grown} + 1);
    if (bigger == nullptr)
        return false;
    if (*capacity != 0)
        std::memcpy(bigger, *table, sizeof(Entry) * *capacity);
    Free(*table);
    *table = bigger;
    *capacity = grown;
    return true;
}

}  // namespace tav
