// Bitmaps a test chooses: the IDs that exist, and every handle handed out
// and deleted, so a test can see that each loaded bitmap went back.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "platform/bitmaps.h"

namespace tav::test {

class FakeBitmaps final : public Bitmaps {
  public:
    std::set<uint16_t> available = {201, 202, 203};
    std::map<SurfaceObject, uint16_t> live;  // handle -> resource ID
    std::vector<SurfaceObject> deleted;

    // The handle of a loaded bitmap: the resource ID with a high bit, so that
    // it never meets a surface's own handles.
    static constexpr SurfaceObject HandleOf(uint16_t id) { return 0x10000 + id; }

    SurfaceObject LoadBitmap(uint16_t id) override {
        if (available.count(id) == 0)
            return 0;
        live[HandleOf(id)] = id;
        return HandleOf(id);
    }
    void DeleteBitmap(SurfaceObject bitmap) override {
        if (live.erase(bitmap) != 0)
            deleted.push_back(bitmap);
    }
};

}  // namespace tav::test
