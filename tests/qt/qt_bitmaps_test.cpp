// The program's pictures as the Qt layer loads them: the outline's markers
// are 9 x 9, black and white, and every surface can copy them.
#include "qt/qt_bitmaps.h"

#include <gtest/gtest.h>

#include "qt/qt_surface.h"

namespace tav {
namespace {

TEST(QtBitmaps, TheMarkersAreNineByNineInBlackAndWhite) {
    QtBitmaps bitmaps;
    QtSurface first(20, 20);
    QtSurface second(20, 20);
    for (uint16_t id : {201, 202, 203}) {
        SCOPED_TRACE(id);
        const SurfaceObject handle = bitmaps.LoadBitmap(id);
        ASSERT_NE(handle, 0u);
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(second.GetBitmapSize(handle, &width, &height)) << "any surface knows it";
        EXPECT_EQ(width, 9);
        EXPECT_EQ(height, 9);
        const QImage* image = QtBitmaps::Find(handle);
        ASSERT_NE(image, nullptr);
        int black = 0;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x) {
                const QColor c = image->pixelColor(x, y);
                EXPECT_TRUE(c == QColor(Qt::black) || c == QColor(Qt::white)) << x << "," << y;
                black += c == QColor(Qt::black) ? 1 : 0;
            }
        }
        EXPECT_GT(black, 9);
        // Copied where the surface is asked to.
        ASSERT_TRUE(first.StretchBlt(5, 5, 9, 9, handle, 0, 0, 9, 9, kSourceCopy));
        EXPECT_EQ(first.Image().pixelColor(5 + 4, 5 + 8), image->pixelColor(4, 8));
        EXPECT_EQ(first.Image().pixelColor(4, 4), QColor(Qt::white)) << "nothing outside";
        bitmaps.DeleteBitmap(handle);
        EXPECT_FALSE(first.GetBitmapSize(handle, &width, &height)) << "gone once deleted";
    }
    EXPECT_EQ(bitmaps.LoadBitmap(999), 0u) << "no such picture";
    EXPECT_FALSE(first.StretchBlt(0, 0, 9, 9, 12345, 0, 0, 9, 9, kSourceCopy));
}

}  // namespace
}  // namespace tav
