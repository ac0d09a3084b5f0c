// Bitmaps: the program's pictures by resource ID, as handles that every
// Surface can copy from with StretchBlt.
//
// The outline's marker glyphs (201..203) are loaded once at start-up and
// deleted at exit; the platform layer answers from the artwork embedded in
// the executable, tests from a fake.
#pragma once

#include <cstdint>

#include "platform/surface.h"

namespace tav {

class Bitmaps {
  public:
    virtual ~Bitmaps() = default;

    // Loads bitmap resource `id`: a handle that any Surface's StretchBlt and
    // GetBitmapSize accept, or 0 when there is no such bitmap. The caller
    // releases it with DeleteBitmap.
    virtual SurfaceObject LoadBitmap(uint16_t id) = 0;
    // Releases a handle from LoadBitmap; 0 and unknown handles are ignored.
    virtual void DeleteBitmap(SurfaceObject bitmap) = 0;
};

}  // namespace tav
