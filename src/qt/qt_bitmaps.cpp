#include "qt/qt_bitmaps.h"

#include <QFile>
#include <QString>
#include <unordered_map>

namespace tav {
namespace {

// Handles of the shared table lie far above the ones a surface hands out
// for its own objects (which count up from 16), so the two never meet.
constexpr SurfaceObject kFirstHandle = SurfaceObject{1} << 30;

// A picture is decoded when first drawn or measured: the markers are loaded
// at start-up but shown only in the Choose Section dialog.
struct Picture {
    QString path;
    QImage image;  // null until decoded
};

struct Table {
    std::unordered_map<SurfaceObject, Picture> pictures;
    SurfaceObject next = kFirstHandle;
};

Table& Shared() {
    static Table table;
    return table;
}

}  // namespace

QtBitmaps::~QtBitmaps() = default;

SurfaceObject QtBitmaps::LoadBitmap(uint16_t id) {
    QString path = QStringLiteral(":/art/bitmap-%1.png").arg(id);
    if (!QFile::exists(path))
        return 0;
    Table& table = Shared();
    const SurfaceObject handle = table.next++;
    table.pictures.emplace(handle, Picture{std::move(path), QImage()});
    return handle;
}

void QtBitmaps::DeleteBitmap(SurfaceObject bitmap) {
    Shared().pictures.erase(bitmap);
}

const QImage* QtBitmaps::Find(SurfaceObject bitmap) {
    Table& table = Shared();
    const auto it = table.pictures.find(bitmap);
    if (it == table.pictures.end())
        return nullptr;
    Picture& picture = it->second;
    if (picture.image.isNull())
        picture.image.load(picture.path);
    // The artwork is compiled in and checked by the tests; a picture that
    // would not decode is drawn as nothing.
    return picture.image.isNull() ? nullptr : &picture.image;
}

}  // namespace tav
