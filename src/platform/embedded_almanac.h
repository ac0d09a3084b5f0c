// The almanac pack built into the executable.
//
// The build compiles resources/almanac/ into a pack and generates the
// definition of EmbeddedAlmanac (library tavrelon_almanac_pack), so only the
// programs that link that library have it; the core never refers to it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tav {

struct EmbeddedBytes {
    const uint8_t* bytes;  // static, read-only, valid for the life of the program
    size_t size;
};

// The pack's bytes, unchecked: open them with PackResources.
EmbeddedBytes EmbeddedAlmanac();

}  // namespace tav
