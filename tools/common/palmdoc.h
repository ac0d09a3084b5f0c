// PalmDOC compression: the inverse of UnCompress in the lesson store.
//
// Produces streams that any PalmDOC decoder reads back exactly: plain bytes
// (0x00, 0x09..0x7F), literal runs of 1..8 bytes for the others, back-references
// of 3..10 bytes at distances 1..2047 and space+character pairs for 0x40..0x7F.
// Greedy matching over hash chains with one step of lazy evaluation: not
// optimal, but close to what PalmDOC allows on text, in linear time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tav::tools {

std::vector<uint8_t> PalmDocCompress(const uint8_t* data, size_t size);

}  // namespace tav::tools
