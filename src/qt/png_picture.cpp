#include "qt/png_picture.h"

#include <png.h>

#include <QFile>
#include <QSysInfo>

namespace tav::qt {
namespace {

// Whether the chunks before the picture's data ask for a colour conversion
// (a gamma, primaries or a colour profile). libpng's simplified reader
// would convert such a picture to sRGB, which Qt's reader does not.
bool AsksForColourConversion(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 8;  // after the signature
    while (at + 8 <= size) {
        const uint32_t length = (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) |
                                (uint32_t{data[at + 2]} << 8) | uint32_t{data[at + 3]};
        const QByteArray type(bytes.constData() + at + 4, 4);
        if (type == "IDAT")
            return false;
        if (type == "gAMA" || type == "cHRM" || type == "iCCP")
            return true;
        if (length > static_cast<uint64_t>(size - at - 8))
            return false;  // cut short: libpng says what is wrong
        at += 12 + static_cast<qsizetype>(length);
    }
    return false;
}

}  // namespace

QImage DecodePng(const QByteArray& bytes) {
    if (AsksForColourConversion(bytes))
        return QImage();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.constData(),
                                         static_cast<size_t>(bytes.size())) == 0)
        return QImage();  // libpng has released what it had
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Four bytes a pixel in the order of QImage's 32-bit formats in memory.
    png.format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height),
                 alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull() || static_cast<size_t>(image.bytesPerLine()) != PNG_IMAGE_ROW_STRIDE(png)) {
        png_image_free(&png);
        return QImage();
    }
    // Every alpha byte of a picture without alpha is 255, as RGB32 wants.
    if (png_image_finish_read(&png, nullptr, image.bits(),
                              static_cast<png_int_32>(image.bytesPerLine()), nullptr) == 0)
        return QImage();
    return image;
}

QPixmap LoadPng(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QPixmap();
    const QImage image = DecodePng(file.readAll());
    // What libpng leaves is left to Qt's reader, plugins and all.
    return image.isNull() ? QPixmap(path, "PNG") : QPixmap::fromImage(image);
}

}  // namespace tav::qt
