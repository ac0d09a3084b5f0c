// The Bitmaps of the Qt layer: the program's pictures from the artwork
// embedded in the executable (":/art/bitmap-<ID>.png"), kept in one
// program-wide table that every QtSurface draws from.
#pragma once

#include <QImage>

#include "platform/bitmaps.h"

namespace tav {

class QtBitmaps final : public Bitmaps {
  public:
    ~QtBitmaps() override;

    SurfaceObject LoadBitmap(uint16_t id) override;
    void DeleteBitmap(SurfaceObject bitmap) override;

    // The picture a handle from LoadBitmap stands for, or nullptr for any
    // other handle (a surface's own objects included).
    static const QImage* Find(SurfaceObject bitmap);
};

}  // namespace tav
