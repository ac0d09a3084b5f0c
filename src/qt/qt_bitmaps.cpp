#include "qt/qt_bitmaps.h"

#include <QString>
#include <unordered_map>

namespace tav {
namespace {

// Handles of the shared table lie far above the ones a surface hands out
// for its own objects (which count up from 16), so the two never meet.
constexpr SurfaceObject kFirstHandle = SurfaceObject{1} << 30;

struct Table {
    std::unordered_map<SurfaceObject, QImage> images;
    SurfaceObject next = kFirstHandle;
};

Table& Shared() {
    static Table table;
    return table;
}

}  // namespace

QtBitmaps::~QtBitmaps() = default;

SurfaceObject QtBitmaps::LoadBitmap(uint16_t id) {
    QImage image(QStringLiteral(":/art/bitmap-%1.png").arg(id));
    if (image.isNull())
        return 0;
    Table& table = Shared();
    const SurfaceObject handle = table.next++;
    table.images.emplace(handle, std::move(image));
    return handle;
}

void QtBitmaps::DeleteBitmap(SurfaceObject bitmap) {
    Shared().images.erase(bitmap);
}

const QImage* QtBitmaps::Find(SurfaceObject bitmap) {
    const Table& table = Shared();
    const auto it = table.images.find(bitmap);
    return it == table.images.end() ? nullptr : &it->second;
}

}  // namespace tav
